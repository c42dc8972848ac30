#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace tesma {

// A value as the store gives it: NULL kept apart from 0 and from "".
struct Value {
  std::variant<std::monostate, std::int64_t, double, std::string> v;

  Value() = default;
  Value(std::int64_t i) : v(i) {}
  Value(int i) : v(static_cast<std::int64_t>(i)) {}
  Value(double d) : v(d) {}
  Value(std::string s) : v(std::move(s)) {}
  Value(const char* s) : v(std::string(s)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(v); }
  bool operator==(const Value&) const = default;
};

}  // namespace tesma
