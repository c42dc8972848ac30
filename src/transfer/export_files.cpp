/*
 * Turns stored entries into Shift-JIS text or CSV files in numbered folders. ReadExportSet loads
 * the entries by id and ExportFieldRows offers the fields; TextLinesOf and CsvLinesOf then build
 * lines, both taking ordinary values from ExportValue so that the two formats agree.
 * WriteTextExport and WriteCsvExport encode all lines first, then reserve a folder with
 * MakeNumberedFolder and write into it. That order matters: an encoding error must come before
 * anything is created on disk. Failures reach the caller as TesmaError.
 */
#include "transfer/export_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "common/dates.h"
#include "common/ini.h"
#include "common/paths.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "common/text_file.h"
#include "store/engine.h"

namespace tesma {
namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

ItiranType EntryOfRow(const Rows& rows) {
  ItiranType e;
  e.idNo = static_cast<std::int32_t>(VariantInt(rows.Field("idNo"), 0));
  e.timeline = static_cast<std::int32_t>(VariantInt(rows.Field("timeline"), 0));
  Value t1 = rows.Field("time1"), t2 = rows.Field("time2");
  // A NULL time leaves the member unset, which keeps it apart from a stored 0: ExportTimeText
  // writes that as midnight, 0時 0分.
  if (!t1.IsNull()) e.time1 = std::to_string(VariantInt(t1, 0));
  if (!t2.IsNull()) e.time2 = std::to_string(VariantInt(t2, 0));
  // Columns are numbered from 1 and the array from 0: koumoku1 goes to index 0, koumoku10 to index
  // 9. The select columns below follow the same rule.
  for (int i = 0; i < 10; ++i) {
    e.koumoku[static_cast<std::size_t>(i)] = VariantText(rows.Field("koumoku" + std::to_string(i + 1)), "");
  }
  for (int i = 0; i < 3; ++i) {
    e.select[static_cast<std::size_t>(i)] =
        static_cast<std::int32_t>(VariantInt(rows.Field("select" + std::to_string(i + 1)), 0));
  }
  e.URL = VariantText(rows.Field("URL"), "");
  e.Memo = VariantText(rows.Field("Memo"), "");
  return e;
}

// The Shift-JIS bytes of the lines, each ended by CR LF. Throws TesmaError naming a character Shift-JIS
// cannot hold.
std::string BytesOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  try {
    return Cp932Encode(text);
  } catch (const TesmaError& e) {
    throw TesmaError(std::string("書き出せません: ") + e.what());
  }
}

// A file ready to be written: its name inside the export folder and its content, already encoded.
struct FileBytes {
  std::string name;
  std::string bytes;
};

// Writes the files into a hidden folder beside the reserved (empty) folder and then renames it into its
// place, so the numbered folder holds every file or none. The files are not flushed one by one: at about
// 10 ms a flush, ten thousand entries would take minutes, and an export is a copy of what the data set
// still holds.
void WriteFolderAtomic(const std::filesystem::path& folder, const std::vector<FileBytes>& files) {
  // For Kobetu_20240105_001 this is .Kobetu_20240105_001.part in the same parent, which keeps the
  // final rename within one directory.
  const std::filesystem::path part = folder.parent_path() / ("." + folder.filename().string() + ".part");
  std::error_code ec;
  // Clears what an interrupted export may have left under this name; mkdir would fail on an
  // existing folder.
  std::filesystem::remove_all(part, ec);
  // Removes the partial folder and the reserved one, then throws, so no call to it returns. remove
  // deletes a folder only when it is empty. The error number comes in as an argument because the
  // clean-up may change errno.
  auto fail = [&](const std::string& what, int err) {
    std::error_code ignored;
    std::filesystem::remove_all(part, ignored);
    std::filesystem::remove(folder, ignored);
    throw TesmaError(what + " に書き込めません (" + std::strerror(err) + ")");
  };
  if (mkdir(part.c_str(), 0777) != 0) fail(part.string(), errno);
  for (const FileBytes& f : files) {
    const std::filesystem::path file = part / f.name;
    // O_EXCL makes a repeated name an error instead of overwriting the earlier file. Messages name
    // the final folder, not the hidden one, since that is the path the user knows.
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) fail(folder.string() + "/" + f.name, errno);
    const char* p = f.bytes.data();
    std::size_t left = f.bytes.size();
    // write may take fewer bytes than asked for, so the loop goes on from where it stopped, and a
    // call interrupted by a signal is repeated. An empty file skips the loop.
    while (left > 0) {
      ssize_t n = write(fd, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // Saved first, because close may overwrite errno.
        int err = errno;
        close(fd);
        fail(folder.string() + "/" + f.name, err);
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only on close, so its result counts as well.
    if (close(fd) != 0) fail(folder.string() + "/" + f.name, errno);
  }
  // A directory replaces an empty one in a single rename.
  if (std::rename(part.c_str(), folder.c_str()) != 0) fail(folder.string(), errno);
}

void MakeFolders(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw TesmaError(folder.string() + " を作れません (" + ec.message() + ")");
}

}  // namespace

std::filesystem::path ExportFolderOf(std::string_view folderSetting) {
  return std::filesystem::path(std::string(folderSetting)) / kExportRootName;
}

std::string ExportFolderSetting(const std::filesystem::path& hasetIni) {
  std::string folder = ReadSetting(hasetIni, haset::kExportFolder);
  if (folder.empty()) {
    folder = Paths::DocumentsFolder().string();
    WriteSetting(hasetIni, haset::kExportFolder, folder);
  }
  return folder;
}

std::string ExportDateText(std::int32_t timeline) {
  std::string digits = std::to_string(timeline);
  std::string y, m, d;
  if (digits.size() == 8) {
    y = digits.substr(0, 4);
    // 20240105 gives "01" here; NumberOf drops the zero and PadNumber puts a space in its place,
    // so the dates keep one width.
    m = PadNumber(NumberOf(digits.substr(4, 2)), " ", 2);
    d = PadNumber(NumberOf(digits.substr(6, 2)), " ", 2);
  }
  return y + "年" + m + "月" + d + "日 (" + WeekdayText(timeline) + ")";
}

// The last two digits are the minutes: 930 gives 930 / 100 = 9 and 930 % 100 = 30, while 5 gives
// hour 0, minute 5. 2400 and 1275 are no times of day and give an empty text. The limit of four
// digits also keeps the number well within int.
std::string ExportTimeText(std::string_view stored) {
  if (stored.empty() || stored.size() > 4 || !IsAllDigits(stored)) return {};
  int n = NumberOf(stored);
  int hour = n / 100, minute = n % 100;
  if (hour >= 24 || minute >= 60) return {};
  return std::to_string(hour) + "時" + PadNumber(minute, " ", 2) + "分";
}

// The names are compared in lower case, unlike the column names in EntryOfRow. The order of the
// tests matters: "timeline" also contains "time" and must be handled before the last test. A
// number in the name picks the array element, so koumoku10 reads index 9. An unknown name gives an
// empty value, and its column or line is still written.
std::string ExportValue(std::string_view fieldName, const ItiranType& e, const ChoiceLists& choices) {
  if (fieldName == "idno") return std::to_string(e.idNo);
  if (fieldName == "timeline") return ExportDateText(e.timeline);
  if (Contains(fieldName, "koumoku")) {
    int n = NumberOf(fieldName);
    if (n >= 1 && n <= 10) return e.koumoku[static_cast<std::size_t>(n - 1)];
    return {};
  }
  if (fieldName == "memo") return e.Memo;
  if (fieldName == "url") return e.URL;
  if (Contains(fieldName, "select")) {
    int n = NumberOf(fieldName);
    if (n < 1 || n > 3) return {};
    return choices.ChoiceText(n, e.select[static_cast<std::size_t>(n - 1)]);
  }
  if (Contains(fieldName, "time")) return ExportTimeText(NumberOf(fieldName) == 2 ? e.time2 : e.time1);
  return {};
}

// Looks for both ends itself, so the entries may come in any order. Dates from 20240105 to
// 20240110 give 20240105～20240110; a single date stands alone.
std::string PeriodName(const std::vector<ItiranType>& entries) {
  if (entries.empty()) return {};
  auto [low, high] = std::minmax_element(
      entries.begin(), entries.end(), [](const ItiranType& a, const ItiranType& b) { return a.timeline < b.timeline; });
  if (low->timeline == high->timeline) return std::to_string(low->timeline);
  return std::to_string(low->timeline) + "～" + std::to_string(high->timeline);
}

std::filesystem::path MakeNumberedFolder(const std::filesystem::path& parent, const std::string& prefix) {
  MakeFolders(parent);
  for (int n = 1; n <= 999; ++n) {
    std::filesystem::path folder = parent / (prefix + "_" + PadNumber(n, "0", 3));
    // create_directory says whether it made the folder, so one that appears meanwhile is skipped too.
    std::error_code ec;
    if (std::filesystem::create_directory(folder, ec)) return folder;
    // A plain file of that name counts as taken and the next number is tried. Any other error,
    // such as a missing permission, would meet every number alike and ends the search at once.
    if (ec && ec != std::errc::file_exists) throw TesmaError(folder.string() + " を作れません (" + ec.message() + ")");
  }
  throw TesmaError("書き出し先の " + (parent / prefix).string() +
                   "_001 から _999 までのフォルダがすべてあるため、書き出せません。\n"
                   "古いフォルダを移すか消してから、もう一度書き出してください。");
}

std::vector<ItiranType> ReadExportSet(Connection& connection, const std::vector<std::int32_t>& ids,
                                      bool extractedOnly) {
  std::vector<ItiranType> entries;
  std::vector<std::int32_t> sorted(ids);
  std::sort(sorted.begin(), sorted.end());
  // Duplicates have to go before the ids are cut into chunks: the same id in two chunks would
  // bring its row back twice.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  // Bound ids in chunks stay below the engine's limit on parameters.
  constexpr std::size_t kChunk = 500;
  // 1200 ids make three queries of 500, 500 and 200; an empty list makes none. Each pass adds a
  // placeholder and its parameter together, so their counts match.
  for (std::size_t start = 0; start < sorted.size(); start += kChunk) {
    std::size_t end = std::min(sorted.size(), start + kChunk);
    std::string sql = "SELECT * FROM YoteiTable WHERE DelChk=0";
    if (extractedOnly) sql += " AND TyusyutuChk=1";
    sql += " AND idNo IN (";
    Params params;
    for (std::size_t i = start; i < end; ++i) {
      sql += i == start ? "?" : ",?";
      params.emplace_back(sorted[i]);
    }
    sql += ") ORDER BY idNo";
    Rows rows = connection.Select(sql, params);
    for (rows.First(); !rows.Eof(); rows.Next()) entries.push_back(EntryOfRow(rows));
  }
  // The chunks arrive in ascending id order, because the ids were sorted and each query orders by
  // idNo. A stable sort keeps that order within one date; std::sort would not promise it.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ItiranType& a, const ItiranType& b) { return a.timeline < b.timeline; });
  return entries;
}

ExportFields ExportFieldRows(const DefinitionTable& definitions, bool csv) {
  ExportFields rows(definitions.begin(), definitions.end());
  // The memo is left out by its position, so it must stay the last definition. The test for empty
  // is needed because pop_back on an empty vector is undefined.
  if (csv && !rows.empty()) rows.pop_back();
  return rows;
}

std::vector<std::string> TextLinesOf(const ItiranType& entry, const ExportFields& fields, const ChoiceLists& choices) {
  std::vector<std::string> lines;
  for (const TeigiType& f : fields) {
    if (f.fieldName == "memo") {
      // The memo goes out as stored, with its own line breaks.
      lines.push_back("*** " + f.displayName + " ***");
      lines.push_back(entry.Memo);
      lines.emplace_back();
    } else {
      lines.push_back(f.displayName + " : " + ExportValue(f.fieldName, entry, choices));
    }
  }
  return lines;
}

// Quotes every value, even an empty one, so commas and line breaks need no special case: 5"
// becomes "5""".
std::string CsvItem(std::string_view value) { return "\"" + ReplaceAll(value, "\"", "\"\"") + "\""; }

std::vector<std::string> CsvLinesOf(const std::vector<ItiranType>& entries, const ExportFields& fields,
                                    const ChoiceLists& choices) {
  std::vector<std::string> lines;
  lines.reserve(entries.size() + 1);
  std::string line;
  // An empty line marks the first field. This holds even for an empty caption, as CsvItem returns
  // at least its two quotes.
  for (const TeigiType& f : fields) line += (line.empty() ? "" : ",") + CsvItem(f.displayName);
  lines.push_back(std::move(line));
  for (const ItiranType& e : entries) {
    // The string was moved from in the previous round, so its content is unspecified until it is
    // cleared.
    line.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) line += ',';
      line += CsvItem(ExportValue(fields[i].fieldName, e, choices));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::filesystem::path WriteTextExport(const std::filesystem::path& exportFolder, const std::vector<ItiranType>& entries,
                                      const ExportFields& fields, const ChoiceLists& choices, TextMethod method) {
  const std::filesystem::path textFolder = exportFolder / "TEXT";
  const std::string period = PeriodName(entries);
  // Everything is encoded before a folder is made, so a character Shift-JIS cannot hold leaves none.
  if (method == TextMethod::Renketu) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // A blank line separates two entries; none precedes the first.
      if (i > 0) lines.emplace_back();
      for (auto& line : TextLinesOf(entries[i], fields, choices)) lines.push_back(std::move(line));
    }
    std::string bytes = BytesOf(lines);
    std::filesystem::path folder = MakeNumberedFolder(textFolder, "Renketu_" + period);
    WriteFileAtomic(folder / "Renketu.txt", bytes);
    return folder;
  }
  // At least three digits, more when the count needs them: 12 entries run from 001 to 012, 1500
  // from 0001 to 1500. Names of one date therefore sort in entry order.
  const int width = std::max(3, static_cast<int>(std::to_string(entries.size()).size()));
  std::vector<FileBytes> files;
  files.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The running number keeps the names apart when entries share a date, as WriteFolderAtomic
    // accepts no name twice.
    files.push_back(
        {std::to_string(entries[i].timeline) + "_" + PadNumber(static_cast<std::int64_t>(i + 1), "0", width) + ".txt",
         BytesOf(TextLinesOf(entries[i], fields, choices))});
  }
  std::filesystem::path folder = MakeNumberedFolder(textFolder, "Kobetu_" + period);
  WriteFolderAtomic(folder, files);
  return folder;
}

std::filesystem::path WriteCsvExport(const std::filesystem::path& exportFolder, const std::vector<ItiranType>& entries,
                                     const ExportFields& fields, const ChoiceLists& choices, std::int32_t today) {
  // Encoded before the folder is made, as in the text export, so a failure here uses up no folder
  // number.
  std::string bytes = BytesOf(CsvLinesOf(entries, fields, choices));
  std::filesystem::path folder = MakeNumberedFolder(exportFolder / "CSV", PeriodName(entries));
  std::filesystem::path file = folder / (std::to_string(today) + ".csv");
  WriteFileAtomic(file, bytes);
  return file;
}

}  // namespace tesma
