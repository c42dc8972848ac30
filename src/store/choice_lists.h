#pragma once

// The three choice lists of a data set in memory (SelectTable rows with selectSyu 1..3).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tesma {

class Connection;

inline constexpr char kNoChoice[] = "登録なし";

struct SelectType {
  std::int32_t id = 0;
  int listNumber = 0;
  std::string text;
  std::string key;
  bool shown = false;
};

class ChoiceLists {
 public:
  ChoiceLists() { Reset(); }
  // Each list back to the single placeholder item "登録なし" (id 0).
  void Reset();
  // Reads the lists from SelectTable of the connection's folder, each in id order. Throws TesmaError.
  void Load(Connection& connection);
  // listNumber 1..3; an empty list for any other number.
  const std::vector<SelectType>& List(int listNumber) const;
  // The text of the first item of the list with that id; empty when none has it.
  std::string ChoiceText(int listNumber, std::int64_t id) const;

 private:
  std::array<std::vector<SelectType>, 3> lists_;
};

}  // namespace tesma
