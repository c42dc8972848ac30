#pragma once

// CP932 (Shift-JIS as Windows writes it) on UTF-8 std::string. Every byte length and byte position of
// the program counts CP932 bytes: ASCII and half-width katakana are one byte, everything else two.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tesma {

// UTF-8 to CP932 bytes. Throws TesmaError naming the first character CP932 cannot hold.
std::string Cp932Encode(std::string_view utf8);
// CP932 bytes to UTF-8. Throws TesmaError naming the byte offset of the first invalid sequence.
std::string Cp932Decode(std::string_view bytes);

// Whether every character of the text has a CP932 code (one-way mappings such as U+301C count).
bool CanCp932Hold(std::string_view utf8);
// The first character CP932 cannot hold, as UTF-8; empty when there is none.
std::string FirstUnmappableChar(std::string_view utf8);
// decode(encode(text)): the form the program's files give back (U+301C becomes U+FF5E, ¥ becomes \).
// Characters CP932 cannot hold are kept as they are.
std::string Cp932RoundTrip(std::string_view utf8);

// CP932 byte length of one Unicode code point: 1, 2, or 0 when CP932 cannot hold it.
int Cp932CharLength(char32_t codePoint);
// CP932 byte length of the text; a character CP932 cannot hold counts as two bytes.
std::size_t Cp932Length(std::string_view utf8);
// The longest leading run of whole characters that fits in maxBytes CP932 bytes.
std::string Cp932CutToBytes(std::string_view utf8, std::ptrdiff_t maxBytes);
// The character (as UTF-8) that occupies CP932 byte offset byteOffset (0-based); empty past the end.
std::string Cp932CharAt(std::string_view utf8, std::size_t byteOffset);
// The UTF-8 offset of the character that occupies CP932 byte offset byteOffset (0-based);
// utf8.size() when the offset is at or past the end.
std::size_t Utf8OffsetOfCp932Byte(std::string_view utf8, std::size_t byteOffset);
// The CP932 byte offset at which the character starting at UTF-8 offset utf8Offset begins.
std::size_t Cp932OffsetOfUtf8(std::string_view utf8, std::size_t utf8Offset);

// Three-way comparison of the CP932 byte forms of two UTF-8 texts, without building them.
// Characters CP932 cannot hold sort after every other character, by code point.
int Cp932Compare(std::string_view a, std::string_view b);

// UTF-8 walking shared by the text helpers. Decodes the code point at offset i and advances i;
// an invalid sequence yields U+FFFD and advances one byte.
char32_t NextCodePoint(std::string_view utf8, std::size_t& i);
// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);
// Number of code points in a UTF-8 text.
std::size_t CodePointCount(std::string_view utf8);

}  // namespace tesma
