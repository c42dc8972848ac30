#pragma once

// The katakana reading of a text, from MeCab with its dictionary. MeCab is loaded when the program
// asks for it, not linked: without it the program runs as before and only the search by reading is
// missing.

#include <memory>
#include <string>
#include <string_view>

namespace tesma {

class ReadingSource {
 public:
  virtual ~ReadingSource() = default;
  // The reading of text in katakana; a word the dictionary does not know (a name, "PDF", digits) stays
  // as it is written.
  virtual std::string ReadingOf(std::string_view text) = 0;
};

// The library MeCab is loaded from.
inline constexpr char kMecabLibrary[] = "libmecab.so.2";

// MeCab from library, with its default dictionary; nullptr when either is missing, and problem (when
// given) then says why.
std::unique_ptr<ReadingSource> LoadMecabReading(const std::string& library = kMecabLibrary,
                                                std::string* problem = nullptr);

}  // namespace tesma
