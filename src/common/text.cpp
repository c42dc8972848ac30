/*
 * Helpers for comma lists, text measured in characters or CP932 bytes, and conversion between
 * text, numbers and database values. List fields are numbered from 1, and 0 stands for no match.
 * Whole numbers in text all pass through ParseWhole, which throws TesmaError on anything malformed
 * or too large; Narrow then applies the 32-bit limit where the result needs it. Byte widths come
 * from the CP932 functions, so a double-byte character is not split.
 */
#include "common/text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/sjis.h"
#include "common/tesma_error.h"

namespace tesma {
namespace {

// Splits a comma list without copying; an empty list has no items.
template <typename F>
void ForEachField(std::string_view list, F&& f) {
  // f gets the field number and a view into list, and returns false to stop. A trailing comma
  // yields a last empty field: "a," has the fields "a" and "".
  if (list.empty()) return;
  int n = 1;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = list.find(',', start);
    std::string_view item =
        list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (!f(n, item)) return;
    if (comma == std::string_view::npos) return;
    start = comma + 1;
    ++n;
  }
}

// Built by appending: GCC 12 gives a false -Wrestrict for "'" + std::string in optimised builds.
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '\'';
  quoted.append(text);
  quoted += '\'';
  return quoted;
}

[[noreturn]] void ThrowNotWhole(std::string_view text) { throw TesmaError(Quoted(text) + " は整数ではありません"); }

[[noreturn]] void ThrowOutOfRange(std::string_view text) {
  throw TesmaError(Quoted(text) + " は扱える整数の範囲を超えています");
}

// An optional sign followed by ASCII digits, nothing else. shown is the text named in the message.
std::int64_t ParseWhole(std::string_view digits, std::string_view shown, bool allowPlus) {
  std::string_view body = digits;
  bool negative = false;
  if (!body.empty() && (body.front() == '-' || (allowPlus && body.front() == '+'))) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // IsAllDigits accepts an empty text, so a lone sign or no text at all must be caught separately.
  if (body.empty() || !IsAllDigits(body)) ThrowNotWhole(shown);
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), magnitude);
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative range reaches one further: 9223372036854775808 passes only with a minus sign.
  if (ec != std::errc() || end != body.data() + body.size() || magnitude > kMax + (negative ? 1 : 0)) {
    ThrowOutOfRange(shown);
  }
  // The magnitude of the minimum does not fit in int64_t, so it cannot be cast first and negated
  // afterwards.
  if (negative)
    return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
  return static_cast<std::int64_t>(magnitude);
}

std::int32_t Narrow(std::int64_t value, std::string_view shown) {
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    ThrowOutOfRange(shown);
  }
  return static_cast<std::int32_t>(value);
}

// i must lie inside the text, and width is set only when the result is true. The ideographic space
// takes three bytes in UTF-8.
bool IsBlankAt(std::string_view text, std::size_t i, std::size_t& width) {
  if (text[i] == ' ' || text[i] == '\t') {
    width = 1;
    return true;
  }
  if (text.substr(i, 3) == "\u3000") {
    width = 3;
    return true;
  }
  return false;
}

}  // namespace

// A number outside the list gives an empty text, the same as a field that is empty.
std::string FieldOf(std::string_view list, int n) {
  std::string result;
  ForEachField(list, [&](int i, std::string_view item) {
    if (i != n) return true;
    result = item;
    return false;
  });
  return result;
}

// A list of blanks counts as empty, but empty fields between commas count: "a,,b" has 3.
int FieldCount(std::string_view list) {
  if (Trim(list).empty()) return 0;
  int commas = 0;
  for (char c : list) commas += c == ',';
  return commas + 1;
}

int FieldIndexOf(std::string_view item, std::string_view list) {
  // Without this check a list of one blank would match an item of one blank, although FieldCount
  // finds no fields in it.
  if (FieldCount(list) == 0) return 0;
  int found = 0;
  ForEachField(list, [&](int i, std::string_view field) {
    // The comparison is exact, blanks included, and the first of several equal fields wins.
    if (field != item) return true;
    found = i;
    return false;
  });
  return found;
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
  // An empty find would match at the same place forever.
  if (find.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  // The search resumes after the match in the source, so inserted text is not searched again:
  // "aaa" with "aa" replaced by "a" gives "aa".
  for (std::size_t at; (at = text.find(find, start)) != std::string_view::npos; start = at + find.size()) {
    out.append(text.substr(start, at - start));
    out.append(replacement);
  }
  out.append(text.substr(start));
  return out;
}

std::string RightChars(std::string_view text, int n) {
  if (n <= 0) return {};
  std::size_t length = Cp932Length(text);
  if (length <= static_cast<std::size_t>(n)) return std::string(text);
  // A double-byte character cut by the limit is left out, as CutToBytes does at the other end.
  std::size_t skip = length - static_cast<std::size_t>(n);
  std::size_t at = Utf8OffsetOfCp932Byte(text, skip);
  // With "あb" and n 2 the length is 3 and skip is 1. That byte belongs to あ, which starts at 0, so
  // at moves on to "b".
  if (Cp932OffsetOfUtf8(text, at) < skip) {
    NextCodePoint(text, at);
  }
  return std::string(text.substr(at));
}

std::string RepeatText(std::string_view text, int n) {
  std::string out;
  if (n <= 0) return out;
  out.reserve(text.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out.append(text);
  return out;
}

std::string PadNumber(std::int64_t number, std::string_view padChar, int width) {
  std::string digits = std::to_string(number);
  if (width <= 0) return {};
  std::size_t length = Cp932Length(digits);
  std::string padding;
  // An empty padChar would never add to length, and the loop would not end.
  if (!padChar.empty()) {
    while (length < static_cast<std::size_t>(width)) {
      padding.append(padChar);
      length += Cp932Length(padChar);
    }
  }
  // Also cuts a number that is too wide from the left: 12345 at width 3 gives "345". A sign is
  // padded like a digit, so -5 with "0" at width 3 gives "0-5".
  return RightChars(padding + digits, width);
}

int CharCount(std::string_view text) { return static_cast<int>(CodePointCount(text)); }

// from starts at 1 and counts characters when count is positive, but CP932 bytes when count is 0,
// which takes the rest. In "あいう", from 3 with count 1 gives "う", while from 3 with count 0 gives
// "いう".
std::string CharCopy(std::string_view text, int from, int count) {
  if (count < 0) return {};
  if (from < 1) from = 1;
  if (count == 0) {
    // The character that occupies the byte is kept whole, even when from names its second byte.
    return std::string(text.substr(Utf8OffsetOfCp932Byte(text, static_cast<std::size_t>(from - 1))));
  }
  std::size_t i = 0;
  for (int skipped = 1; skipped < from && i < text.size(); ++skipped) NextCodePoint(text, i);
  std::size_t start = i;
  for (int taken = 0; taken < count && i < text.size(); ++taken) NextCodePoint(text, i);
  return std::string(text.substr(start, i - start));
}

std::string CutToBytes(std::string_view text, int maxBytes) { return Cp932CutToBytes(text, maxBytes); }

bool IsAllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Drops everything but ASCII digits and minus signs, so "1.5" gives 15. A text with neither gives
// 0, but a minus left alone or after a digit, as in "12-3", throws.
std::int32_t NumberOf(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == '-') kept += c;
  }
  if (kept.empty()) return 0;
  return Narrow(ParseWhole(kept, text, false), text);
}

// Stricter than NumberOf: only blanks at the ends are ignored, and an empty text throws. The
// message names the text as it was given, untrimmed.
std::int32_t ToInt(std::string_view text) {
  std::string trimmed = Trim(text);
  return Narrow(ParseWhole(trimmed, text, true), text);
}

std::string VariantText(const Value& value, std::string_view defaultText) {
  if (const auto* i = std::get_if<std::int64_t>(&value.v)) return std::to_string(*i);
  if (const auto* s = std::get_if<std::string>(&value.v)) return *s;
  if (const auto* d = std::get_if<double>(&value.v)) {
    // to_chars writes the shortest form that reads back as the same double, at most 24 characters,
    // so the buffer suffices.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
    return std::string(buffer, ec == std::errc() ? end : buffer);
  }
  return std::string(defaultText);
}

std::int64_t VariantInt(const Value& value, std::int64_t defaultValue) {
  if (const auto* i = std::get_if<std::int64_t>(&value.v)) return *i;
  // An empty text throws here; defaultValue is only for a value that holds no integer, text or
  // real.
  if (const auto* s = std::get_if<std::string>(&value.v)) return ParseWhole(Trim(*s), *s, true);
  if (const auto* d = std::get_if<double>(&value.v)) {
    // Rounded half to even, as the engine's own conversion of a real to an integer does.
    double r = std::nearbyint(*d);
    // The limits lie just inside the int64_t range, so the cast below is defined. NaN passes both
    // comparisons and needs the isfinite test.
    if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18) ThrowOutOfRange(VariantText(value, ""));
    return static_cast<std::int64_t>(r);
  }
  return defaultValue;
}

std::string Trim(std::string_view text) {
  std::size_t begin = 0, width = 0;
  while (begin < text.size() && IsBlankAt(text, begin, width)) begin += width;
  std::size_t end = text.size();
  while (end > begin) {
    if (text[end - 1] == ' ' || text[end - 1] == '\t') {
      // The end is searched backwards, and the length test before the three-byte comparison keeps
      // it from reaching blanks already skipped at the front.
      --end;
    } else if (end - begin >= 3 && text.substr(end - 3, 3) == "\u3000") {
      end -= 3;
    } else {
      break;
    }
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace tesma
