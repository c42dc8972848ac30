/*
 * Converts between UTF-8 and CP932, and measures, cuts and compares UTF-8 text by its CP932 byte
 * form. The functions walk the text with NextCodePoint and look codes up in tables that are built
 * on first use and only read afterwards. Encoding and decoding throw on input they cannot convert,
 * while the walking functions give such a character a width of two and go on. Positions passed
 * between the functions are either UTF-8 offsets or CP932 byte offsets, and the two must not be
 * mixed.
 */
#include "common/sjis.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>

#include "common/tesma_error.h"

namespace tesma {
namespace {

// CP932 has no lead byte 0xFF, so this value cannot collide with a real code.
constexpr std::uint16_t kNoCode = 0xFFFF;
// This marker and the next lie above U+10FFFF, the last code point, so neither can be mistaken for
// a character.
constexpr char32_t kNoChar = 0xFFFFFFFF;
constexpr char32_t kLeadByte = 0xFFFFFFFE;

// Built once from glibc's own CP932 converter, so the fast paths and iconv can never disagree.
struct Tables {
  std::array<std::uint16_t, 0x10000> encode{};  // BMP code point -> CP932 code
  std::array<char32_t, 0x100> single{};         // byte -> code point, kLeadByte or kNoChar
  std::array<char32_t, 0x10000> pair{};         // lead << 8 | trail -> code point or kNoChar

  Tables() {
    encode.fill(kNoCode);
    single.fill(kNoChar);
    pair.fill(kNoChar);
    iconv_t toCp = iconv_open("CP932", "UTF-32LE");
    iconv_t fromCp = iconv_open("UTF-32LE", "CP932");
    if (toCp == reinterpret_cast<iconv_t>(-1) || fromCp == reinterpret_cast<iconv_t>(-1)) {
      throw TesmaError("CP932 の変換機能がありません (iconv)");
    }
    for (char32_t c = 0; c < 0x10000; ++c) {
      // Surrogates are not characters; their entries keep kNoCode from the fill.
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8), 0, 0};
      unsigned char out[4];
      char* ip = reinterpret_cast<char*>(in);
      char* op = reinterpret_cast<char*>(out);
      std::size_t il = 4, ol = sizeof out;
      // Puts the converter back in its initial state, so that a failed conversion leaves nothing
      // behind for the next character.
      iconv(toCp, nullptr, nullptr, nullptr, nullptr);
      if (iconv(toCp, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) continue;
      std::size_t n = sizeof out - ol;
      if (n == 1) {
        encode[c] = out[0];
      } else if (n == 2) {
        // The lead byte goes in the high half: あ (U+3042) has the bytes 82 A0 and is stored as
        // 0x82A0, which is also its index in pair.
        encode[c] = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
      }
    }
    // Decodes one byte or one pair. err keeps iconv's errno, because the caller must tell an
    // incomplete character from an invalid one.
    auto decode = [&](const unsigned char* bytes, std::size_t len, int& err) -> char32_t {
      char* ip = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
      unsigned char out[8];
      char* op = reinterpret_cast<char*>(out);
      std::size_t il = len, ol = sizeof out;
      iconv(fromCp, nullptr, nullptr, nullptr, nullptr);
      err = 0;
      if (iconv(fromCp, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) {
        err = errno;
        return kNoChar;
      }
      // Only a result of exactly one code point, four bytes of UTF-32, fits a table entry.
      if (sizeof out - ol != 4) return kNoChar;
      return static_cast<char32_t>(out[0]) | static_cast<char32_t>(out[1]) << 8 | static_cast<char32_t>(out[2]) << 16 |
             static_cast<char32_t>(out[3]) << 24;
    };
    for (int b = 0; b < 0x100; ++b) {
      unsigned char in[1] = {static_cast<unsigned char>(b)};
      int err = 0;
      char32_t c = decode(in, 1, err);
      // EINVAL means the input ended inside a character, so this byte is the first of a pair.
      if (err == EINVAL) {
        single[b] = kLeadByte;
        // Trail bytes start at 0x40; pairs below that keep kNoChar and are rejected when decoding.
        for (int t = 0x40; t < 0x100; ++t) {
          unsigned char two[2] = {static_cast<unsigned char>(b), static_cast<unsigned char>(t)};
          pair[b << 8 | t] = decode(two, 2, err);
        }
      } else {
        single[b] = c;
      }
    }
    iconv_close(toCp);
    iconv_close(fromCp);
  }
};

// The first call builds the tables, and C++ guarantees this happens once even with several
// threads. If the constructor throws, the next call tries again.
const Tables& T() {
  static const Tables tables;
  return tables;
}

// The table ends at U+FFFF, so the range check must come before the lookup.
std::uint16_t CodeOf(char32_t c) { return c < 0x10000 ? T().encode[c] : kNoCode; }

std::string Describe(char32_t c) {
  std::string s;
  AppendUtf8(s, c);
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
  return "「" + s + "」(" + hex + ")";
}

}  // namespace

// The caller must keep i below s.size(), since the first byte is read unchecked. Each call
// advances i by at least one, which is what ends the callers' loops.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  // Catches a stray continuation byte as well as a sequence cut off by the end of the text.
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for two, three or four
  // bytes. For あ (E3 81 82) c goes from 0x3 to 0xC1 to 0x3042.
  char32_t c = b & (0x3F >> (len - 1));
  for (int k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xC0) != 0x80) {
      // Only the first byte is skipped, so the byte that broke the sequence is read again as a
      // possible start.
      ++i;
      return 0xFFFD;
    }
    c = c << 6 | (cb & 0x3F);
  }
  i += len;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t CodePointCount(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    NextCodePoint(s, i);
    ++n;
  }
  return n;
}

std::string Cp932Encode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    std::size_t at = i;
    char32_t c = NextCodePoint(s, i);
    // A genuine U+FFFD takes three bytes in UTF-8, so an advance of one byte marks a malformed
    // sequence.
    if (c == 0xFFFD && i == at + 1) {
      throw TesmaError("文字コードが正しくありません (UTF-8 の " + std::to_string(at) + " バイト目)");
    }
    std::uint16_t code = CodeOf(c);
    if (code == kNoCode) throw TesmaError("Shift-JIS で表せない文字です: " + Describe(c));
    // Codes below 0x100, such as half-width katakana, are written as one byte without a lead.
    if (code >= 0x100) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
  }
  return out;
}

std::string Cp932Decode(std::string_view bytes) {
  const Tables& t = T();
  std::string out;
  // Two-byte characters mostly grow to three bytes, hence the extra half. It is only an estimate;
  // the string can still grow.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size();) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    char32_t c = t.single[b];
    if (c == kLeadByte) {
      if (i + 1 >= bytes.size()) {
        throw TesmaError("Shift-JIS の文字が途中で切れています (" + std::to_string(i) + " バイト目)");
      }
      c = t.pair[b << 8 | static_cast<unsigned char>(bytes[i + 1])];
      if (c == kNoChar) {
        throw TesmaError("Shift-JIS として読めないバイトがあります (" + std::to_string(i) + " バイト目)");
      }
      i += 2;
    } else if (c == kNoChar) {
      throw TesmaError("Shift-JIS として読めないバイトがあります (" + std::to_string(i) + " バイト目)");
    } else {
      ++i;
    }
    AppendUtf8(out, c);
  }
  return out;
}

bool CanCp932Hold(std::string_view s) { return FirstUnmappableChar(s).empty(); }

std::string FirstUnmappableChar(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t at = i;
    char32_t c = NextCodePoint(s, i);
    // For a malformed sequence the piece returned is the raw byte itself, not U+FFFD.
    if (CodeOf(c) == kNoCode || (c == 0xFFFD && i == at + 1)) return std::string(s.substr(at, i - at));
  }
  return {};
}

std::string Cp932RoundTrip(std::string_view s) {
  const Tables& t = T();
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    std::size_t at = i;
    char32_t c = NextCodePoint(s, i);
    std::uint16_t code = CodeOf(c);
    if (code == kNoCode) {
      // Copied from the source instead of being rebuilt from c, so a malformed byte also comes
      // through unchanged.
      out.append(s.substr(at, i - at));
      continue;
    }
    // Several characters may share a code, and decoding gives just one of them: U+301C encodes to
    // 0x8160, which reads back as U+FF5E.
    AppendUtf8(out, code < 0x100 ? t.single[code] : t.pair[code]);
  }
  return out;
}

int Cp932CharLength(char32_t c) {
  std::uint16_t code = CodeOf(c);
  return code == kNoCode ? 0 : code < 0x100 ? 1 : 2;
}

namespace {
// Unlike Cp932CharLength this never returns 0, so offsets found by walking add up to the same
// total as Cp932Length.
inline int LengthForWalk(char32_t c) {
  std::uint16_t code = CodeOf(c);
  return code < 0x100 ? 1 : 2;  // kNoCode counts as two
}
}  // namespace

std::size_t Cp932Length(std::string_view s) {
  const auto& enc = T().encode;
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++n;
      ++i;
      continue;
    }
    char32_t c = NextCodePoint(s, i);
    // kNoCode is not below 0x100, so an unmappable character falls into the two-byte case here
    // too.
    n += (c < 0x10000 && enc[c] < 0x100) ? 1 : 2;
  }
  return n;
}

std::string Cp932CutToBytes(std::string_view s, std::ptrdiff_t maxBytes) {
  if (maxBytes <= 0) return {};
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t at = i;
    int len = LengthForWalk(NextCodePoint(s, i));
    // A character that does not fit is dropped whole: "aあ" cut to 2 bytes gives "a", since あ would
    // bring the total to 3.
    if (used + len > static_cast<std::size_t>(maxBytes)) return std::string(s.substr(0, at));
    used += len;
  }
  return std::string(s);
}

std::size_t Utf8OffsetOfCp932Byte(std::string_view s, std::size_t byteOffset) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t at = i;
    int len = LengthForWalk(NextCodePoint(s, i));
    // Both bytes of a double-byte character lead to its start: in "aあb" offsets 1 and 2 give UTF-8
    // offset 1, and offset 3 gives 4.
    if (byteOffset < pos + len) return at;
    pos += len;
  }
  return s.size();
}

std::string Cp932CharAt(std::string_view s, std::size_t byteOffset) {
  std::size_t at = Utf8OffsetOfCp932Byte(s, byteOffset);
  if (at >= s.size()) return {};
  std::size_t i = at;
  NextCodePoint(s, i);
  return std::string(s.substr(at, i - at));
}

std::size_t Cp932OffsetOfUtf8(std::string_view s, std::size_t utf8Offset) {
  std::size_t pos = 0;
  // An utf8Offset inside a character counts that character whole: offset 1 in "あ" gives 2.
  for (std::size_t i = 0; i < s.size() && i < utf8Offset;) pos += LengthForWalk(NextCodePoint(s, i));
  return pos;
}

int Cp932Compare(std::string_view a, std::string_view b) {
  // Unmappable characters get keys above every two-byte code, ordered by code point.
  auto key = [](char32_t c) -> std::uint32_t {
    std::uint16_t code = CodeOf(c);
    if (code == kNoCode) return 0x10000u + c;
    // A single byte moves to the high half, so keys order as the byte strings would: ｱ (B1)
    // becomes 0xB100 and sorts after あ (0x82A0).
    return code < 0x100 ? static_cast<std::uint32_t>(code) << 8 : code;
  };
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[j]);
    if (ca < 0x80 && cb < 0x80) {
      if (ca != cb) return ca < cb ? -1 : 1;
      ++i;
      ++j;
      continue;
    }
    std::uint32_t ka = key(NextCodePoint(a, i));
    std::uint32_t kb = key(NextCodePoint(b, j));
    // Different characters with the same code compare as equal here, and the walk goes on.
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  // When one text is the beginning of the other, the shorter sorts first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace tesma
