/*
 * Decodes the text into code points first, so the bracket test can look ahead by whole characters,
 * then builds the UTF-8 result in one pass.
 */
#include "speech/speechd_text.h"

#include "common/sjis.h"

namespace tesma {
namespace {

bool IsAsciiAlnum(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

}  // namespace

std::string SpeechdText(std::string_view text) {
  std::u32string chars;
  for (std::size_t i = 0; i < text.size();) chars.push_back(NextCodePoint(text, i));
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == U'(' || c == U'（') {
      // "(V)", "(&V)": the access key of a caption.
      std::size_t k = i + 1;
      if (k < chars.size() && chars[k] == U'&') ++k;
      // "件名(&T)" gives "件名 T". "(12)" fails here because no bracket follows the 1, so its brackets
      // turn into blanks: " 12 ".
      if (k + 1 < chars.size() && IsAsciiAlnum(chars[k]) && (chars[k + 1] == U')' || chars[k + 1] == U'）')) {
        if (!out.empty() && out.back() != ' ') out += ' ';
        AppendUtf8(out, chars[k]);
        // Stops on the closing bracket; the loop's ++i steps past it.
        i = k + 1;
        continue;
      }
      out += ' ';
      continue;
    }
    if (c == U')' || c == U'）') {
      out += ' ';
      continue;
    }
    if (c == U'～' || c == U'〜' || c == U'~') {
      out += "から";
      continue;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace tesma
