#pragma once

// Comma lists and Shift-JIS aware text helpers. "Byte" means a CP932 byte (see sjis.h); "character" a
// whole character whatever its width.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/value.h"

namespace tesma {

// Comma lists: items numbered from 1, not trimmed, no quoting.
std::string FieldOf(std::string_view list, int n);
int FieldCount(std::string_view list);
int FieldIndexOf(std::string_view item, std::string_view list);

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement);
// The last n bytes of text (whole characters only; the whole text when it is shorter).
std::string RightChars(std::string_view text, int n);
std::string RepeatText(std::string_view text, int n);
std::string PadNumber(std::int64_t number, std::string_view padChar, int width);
int CharCount(std::string_view text);
// count characters from character number from (1-based); with count == 0, from is a 1-based byte
// position and the rest of the text from that byte is returned.
std::string CharCopy(std::string_view text, int from, int count);
std::string CutToBytes(std::string_view text, int maxBytes);
bool IsAllDigits(std::string_view text);
// The digit filter: keeps "0123456789-" and reads the result as a 32-bit integer (0 when nothing is
// kept). Throws TesmaError when the kept text is no whole number.
std::int32_t NumberOf(std::string_view text);
// A whole-number conversion of a setting or field text ("12", " 12 ", "-3"). Throws TesmaError with a
// readable text when the text is no 32-bit whole number.
std::int32_t ToInt(std::string_view text);

std::string VariantText(const Value& value, std::string_view defaultText);
std::int64_t VariantInt(const Value& value, std::int64_t defaultValue);

// Blanks (ASCII space, tab and the full-width space U+3000) removed from both ends.
std::string Trim(std::string_view text);

}  // namespace tesma
