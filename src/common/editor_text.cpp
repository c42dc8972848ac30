/*
 * Reads text files that may be UTF-8 or Shift-JIS and writes them back in the encoding they had.
 * Reading judges the encoding from the bytes, decodes to UTF-8 and refuses characters that
 * Shift-JIS lacks, so the text read can be stored in either encoding. Decoding errors name the
 * line, and ReadEditorTextLines puts the file in front. Writing without a given encoding looks at
 * the file on disk first, which has to happen before its content is replaced.
 */
#include "common/editor_text.h"

#include <sys/stat.h>

#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"

namespace tesma {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The line (from 1) of a byte offset.
int LineOfOffset(std::string_view text, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    // CR LF counts once, at its LF, while a lone CR or a lone LF counts by itself.
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

// The first line of a Shift-JIS text that does not decode. CR and LF never occur inside a CP932
// character, so lines decode on their own.
int FirstBadSjisLine(std::string_view bytes) {
  int line = 1;
  for (const std::string& one : SplitLines(bytes)) {
    try {
      Cp932Decode(one);
    } catch (const TesmaError&) {
      return line;
    }
    ++line;
  }
  return line;
}

}  // namespace

// Returns the offset of the first byte of the bad sequence, or npos when there is none. nonAscii
// is set before a sequence is checked, so it holds even for text that is not UTF-8, and
// WriteEditorTextLines relies on that.
std::size_t Utf8ErrorAt(std::string_view s, bool& nonAscii) {
  nonAscii = false;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    nonAscii = true;
    int extra;
    char32_t cp;
    // C0 and C1 could only start overlong two-byte forms, so the range begins at C2.
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      cp = b & 0x07;
    } else {
      return i;
    }
    // The last byte needed is at i + extra; a sequence cut off by the end is an error.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return i;
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) return i;
      // Each following byte adds six bits: E3 81 82 gives 3, then C1, then 3042 (hex).
      cp = cp << 6 | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no UTF-8.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return i;
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return std::string_view::npos;
}

EditorEncoding EditorEncodingOf(std::string_view bytes) {
  if (bytes.substr(0, kBom.size()) == kBom) return EditorEncoding::Utf8WithBom;
  bool nonAscii = false;
  // ASCII alone is reported as Shift-JIS, which reads it the same way. Bytes that fail as UTF-8
  // also end up there.
  return Utf8ErrorAt(bytes, nonAscii) == std::string_view::npos && nonAscii ? EditorEncoding::Utf8
                                                                            : EditorEncoding::ShiftJis;
}

EditorText DecodeEditorText(std::string_view bytes) {
  EditorText out;
  out.encoding = EditorEncodingOf(bytes);
  if (out.encoding == EditorEncoding::ShiftJis) {
    try {
      out.text = Cp932Decode(bytes);
    } catch (const TesmaError&) {
      throw TesmaError(std::to_string(FirstBadSjisLine(bytes)) + "行目に Shift-JIS として読めない文字があります");
    }
    return out;
  }
  if (out.encoding == EditorEncoding::Utf8WithBom) bytes.remove_prefix(kBom.size());
  bool nonAscii = false;
  if (std::size_t badAt = Utf8ErrorAt(bytes, nonAscii); badAt != std::string_view::npos) {
    // The byte order mark promised UTF-8.
    throw TesmaError(std::to_string(LineOfOffset(bytes, badAt)) + "行目に UTF-8 として読めない文字があります");
  }
  std::string text(bytes);
  if (std::string bad = FirstUnmappableChar(text); !bad.empty()) {
    throw TesmaError(std::to_string(LineOfOffset(text, text.find(bad))) + "行目の「" + bad +
                     "」は Shift-JIS にない文字のため、使えません");
  }
  out.text = Cp932RoundTrip(text);
  return out;
}

std::vector<std::string> ReadEditorTextLines(const std::filesystem::path& file, EditorEncoding* encoding) {
  const std::string bytes = ReadFileBytes(file);
  try {
    EditorText decoded = DecodeEditorText(bytes);
    // Set only once decoding has succeeded, so a failure leaves the caller's value alone.
    if (encoding) *encoding = decoded.encoding;
    return SplitLines(decoded.text);
  } catch (const TesmaError& e) {
    throw TesmaError(file.string() + ": " + e.what());
  }
}

void WriteEditorTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  // The choice for a missing file. A byte order mark counts as non-ASCII, so a file that has one
  // keeps it.
  EditorEncoding encoding = EditorEncoding::Utf8;
  struct stat st {};
  if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const std::string bytes = ReadFileBytes(file);
    bool nonAscii = false;
    Utf8ErrorAt(bytes, nonAscii);
    // A file of ASCII alone (or empty) reads the same either way and gets this platform's encoding.
    if (nonAscii) encoding = EditorEncodingOf(bytes);
  }
  WriteEditorTextLines(file, lines, encoding);
}

void WriteEditorTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                          EditorEncoding encoding) {
  if (encoding == EditorEncoding::ShiftJis) return WriteTextLines(file, lines);
  std::string bytes = encoding == EditorEncoding::Utf8WithBom ? std::string(kBom) : std::string();
  for (const auto& line : lines) {
    bytes += line;
    bytes += '\n';
  }
  WriteFileAtomic(file, bytes);
}

}  // namespace tesma
