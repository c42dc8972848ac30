#pragma once

#include <stdexcept>
#include <string>

namespace tesma {

// The one error type of the program: a failed conversion, a database error outside the statement
// helpers that report their own, or a failed file write. what() is the text shown to the user.
class TesmaError : public std::runtime_error {
 public:
  explicit TesmaError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace tesma
