#include "transfer/csv_input.h"

#include "common/editor_text.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"

namespace tesma {
namespace {

// The line (from 1) of a byte offset.
int LineOfOffset(std::string_view text, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

// The first line of a Shift-JIS text that does not decode.
int FirstBadSjisLine(std::string_view bytes) {
  std::size_t start = 0;
  int line = 1;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') continue;
    try {
      Cp932Decode(bytes.substr(start, i - start));
    } catch (const TesmaError&) {
      return line;
    }
    if (i < bytes.size() && bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
    ++line;
  }
  return line;
}

}  // namespace

std::string DecodeCsvBytes(std::string_view bytes) {
  bool bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
  if (bom) bytes.remove_prefix(3);
  bool nonAscii = false;
  std::size_t badAt = Utf8ErrorAt(bytes, nonAscii);
  bool utf8 = badAt == std::string_view::npos;
  if (bom || (utf8 && nonAscii)) {
    if (!utf8) {
      // The byte order mark promised UTF-8.
      throw TesmaError("CSVファイルの" + std::to_string(LineOfOffset(bytes, badAt)) +
                       "行目に UTF-8 として読めない文字があるため、取り込めません");
    }
    std::string text(bytes);
    std::string bad = FirstUnmappableChar(text);
    if (!bad.empty()) {
      throw TesmaError("CSVファイルの" + std::to_string(LineOfOffset(text, text.find(bad))) + "行目の「" + bad +
                       "」は Shift-JIS にない文字のため、取り込めません");
    }
    return Cp932RoundTrip(text);
  }
  try {
    return Cp932Decode(bytes);
  } catch (const TesmaError&) {
    throw TesmaError("CSVファイルの" + std::to_string(FirstBadSjisLine(bytes)) +
                     "行目に Shift-JIS として読めない文字があるため、取り込めません");
  }
}

std::vector<CsvRecord> ParseCsv(std::string_view text) {
  std::vector<CsvRecord> records;
  std::size_t i = 0;
  int line = 1;
  const std::size_t n = text.size();
  auto atLineEnd = [&](std::size_t k) { return k >= n || text[k] == '\r' || text[k] == '\n'; };
  // Moves past the line end at k and counts the line.
  auto skipLineEnd = [&](std::size_t k) {
    if (k < n && text[k] == '\r' && k + 1 < n && text[k + 1] == '\n') ++k;
    ++line;
    return k + 1;
  };
  // Where a quoted item ran to the end of the text without its closing quote: every quoted item after it
  // would too, and scanning each to the end again would make a large file of such lines take forever.
  std::size_t unclosedFrom = std::string_view::npos;
  while (i < n) {
    if (atLineEnd(i)) break;  // an empty line ends the input
    CsvRecord record;
    record.line = line;
    while (true) {
      std::string item;
      if (text[i] == '"') {
        // Read whole up to the closing quote that a comma or the line end follows.
        std::size_t k = unclosedFrom != std::string_view::npos && i > unclosedFrom ? n : i + 1;
        int linesInside = 0;
        bool closed = false;
        std::string value;
        while (k < n) {
          char c = text[k];
          if (c == '"') {
            if (k + 1 < n && text[k + 1] == '"') {
              value += '"';
              k += 2;
              continue;
            }
            if (k + 1 >= n || text[k + 1] == ',' || text[k + 1] == '\r' || text[k + 1] == '\n') closed = true;
            break;
          }
          if (c == '\n' || (c == '\r' && (k + 1 >= n || text[k + 1] != '\n'))) ++linesInside;
          value += c;
          ++k;
        }
        if (!closed && k >= n && unclosedFrom == std::string_view::npos) unclosedFrom = i;
        if (closed) {
          item = std::move(value);
          line += linesInside;
          i = k + 1;
        } else {
          // Not quoted as a spreadsheet writes it (a quote inside, as the old export wrote them): the
          // old rule for this item, up to the next comma on its line.
          std::size_t end = i;
          while (!atLineEnd(end) && text[end] != ',') ++end;
          item.assign(text.substr(i + 1, end - i - 1));
          if (!item.empty() && item.back() == '"') item.pop_back();
          i = end;
        }
      } else {
        std::size_t end = i;
        while (!atLineEnd(end) && text[end] != ',') ++end;
        item.assign(text.substr(i, end - i));
        i = end;
      }
      record.items.push_back(std::move(item));
      if (i < n && text[i] == ',') {
        ++i;
        if (atLineEnd(i)) {
          record.items.emplace_back();
          break;
        }
        continue;
      }
      break;
    }
    records.push_back(std::move(record));
    if (i >= n) break;
    i = skipLineEnd(i);
  }
  return records;
}

std::vector<CsvRecord> ReadCsvFile(const std::filesystem::path& file) {
  return ParseCsv(DecodeCsvBytes(ReadFileBytes(file)));
}

}  // namespace tesma
