#include "store/reading_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <utility>

#include "common/mecab_reading.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "store/data_module.h"
#include "store/engine.h"

namespace tesma {

const char* const kCreateYomiTable =
    "CREATE TABLE YomiTable (YomiId INTEGER PRIMARY KEY, SourceKey INTEGER, Yomi1 TEXT, Yomi2 TEXT, Yomi3 TEXT, "
    "Yomi4 TEXT, Yomi5 TEXT, Yomi6 TEXT, Yomi7 TEXT, Yomi8 TEXT, Yomi9 TEXT, Yomi10 TEXT, YomiMemo TEXT)";

namespace {

constexpr char kUpsert[] =
    "INSERT OR REPLACE INTO YomiTable (YomiId,SourceKey,Yomi1,Yomi2,Yomi3,Yomi4,Yomi5,Yomi6,Yomi7,Yomi8,Yomi9,"
    "Yomi10,YomiMemo) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)";

// The texts of YoteiTable in ReadingTexts order, the memo cut in characters first (250 bytes are at
// most 250 characters) so that a long memo does not travel whole.
constexpr char kTextColumns[] =
    "t.koumoku1,t.koumoku2,t.koumoku3,t.koumoku4,t.koumoku5,t.koumoku6,t.koumoku7,t.koumoku8,t.koumoku9,"
    "t.koumoku10,substr(t.Memo,1,250)";

// A text cell as the reading takes it: null and empty are the same, a number stored in a text column
// reads as its digits (into scratch).
std::string_view CellText(const Rows& rows, int row, int column, std::string& scratch) {
  if (rows.IsNullAt(row, column)) return {};
  const std::string_view text = rows.TextAt(row, column);
  if (!text.empty()) return text;
  scratch = VariantText(rows.At(row, column), "");
  return scratch;
}

std::string_view CellText(const StatementRow& row, int column, std::string& scratch) {
  if (row.IsNullAt(column)) return {};
  const std::string_view text = row.TextAt(column);
  if (!text.empty()) return text;
  scratch = VariantText(row.At(column), "");
  return scratch;
}

// The texts from column first on of a result row; they point into the result or into scratch.
ReadingTexts TextsAt(const Rows& rows, int row, int first, std::array<std::string, 11>& scratch) {
  ReadingTexts texts;
  for (std::size_t i = 0; i < texts.size(); ++i)
    texts[i] = CellText(rows, row, first + static_cast<int>(i), scratch[i]);
  return texts;
}

ReadingTexts TextsAt(const StatementRow& row, int first, std::array<std::string, 11>& scratch) {
  ReadingTexts texts;
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = CellText(row, first + static_cast<int>(i), scratch[i]);
  return texts;
}

// The memo as its reading is taken: its first kMemoReadingBytes bytes (a copy only when it is longer).
std::string_view MemoPart(std::string_view memo, std::string& scratch) {
  // A character is at most two CP932 bytes, so a memo of half that many characters is whole.
  if (memo.size() <= static_cast<std::size_t>(kMemoReadingBytes) / 2 ||
      Cp932Length(memo) <= static_cast<std::size_t>(kMemoReadingBytes))
    return memo;
  scratch = Cp932CutToBytes(memo, kMemoReadingBytes);
  return scratch;
}

// The table in YomiTable.dat that keeps the state of YoteiTable.dat the readings were known to follow.
constexpr char kStampTable[] = "YomiStamp";

std::string SchemaOf(Connection& connection, std::string_view table) {
  return "\"" + connection.Resolve(table).second + "\"";
}

// The state of a table file that any program's write changes: the engine's change counter in the
// file's header (one more for each committed write), the file's size, time and number. Empty when it
// cannot be told, or while changes may lie in a write-ahead log beside the file.
std::string FileState(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  std::error_code ec;
  if (std::filesystem::exists(file.string() + "-wal", ec) || ec) return {};
  std::ifstream in(file, std::ios::binary);
  char header[32] = {};
  if (!in.read(header, sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0) return {};
  if (header[18] == 2 || header[19] == 2) return {};
  std::uint32_t counter = 0;
  for (int i = 24; i < 28; ++i) counter = counter << 8 | static_cast<unsigned char>(header[i]);
  return std::to_string(counter) + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ino);
}

bool HasStampTable(Connection& connection, const std::string& schema) {
  const Rows rows = connection.Select("SELECT count(*) FROM " + schema + ".sqlite_schema WHERE type='table' AND name=?",
                                      {std::string(kStampTable)});
  return VariantInt(rows.At(0, 0), 0) > 0;
}

// The state kept in YomiTable.dat; empty when none is.
std::string KeptState(Connection& connection, const std::string& schema) {
  const Rows kept = connection.Select("SELECT YoteiState FROM " + schema + "." + kStampTable + " WHERE StampId=1");
  return kept.RowCount() == 1 ? VariantText(kept.At(0, 0), "") : std::string();
}

void WriteReadings(Connection& connection, ReadingSource& source, std::int64_t idNo, const ReadingTexts& texts) {
  Params params;
  params.reserve(13);
  params.emplace_back(idNo);
  params.emplace_back(ReadingKeyOf(texts));
  std::string memo;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string_view text = i == 10 ? MemoPart(texts[i], memo) : texts[i];
    if (text.empty())
      params.emplace_back();
    else
      params.emplace_back(source.ReadingOf(text));
  }
  connection.Execute(kUpsert, params);
}

}  // namespace

std::string ReadingColumnOf(std::string_view column) {
  std::string lower(column);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "memo") return "YomiMemo";
  if (lower.rfind("koumoku", 0) != 0 || lower.size() < 8 || lower.size() > 9) return {};
  const std::string digits = lower.substr(7);
  if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') return {};
  const int n = std::stoi(digits);
  return n >= 1 && n <= 10 ? "Yomi" + digits : std::string();
}

std::int64_t ReadingKeyOf(const ReadingTexts& texts) {
  // FNV-1a over the texts, each closed by a byte no UTF-8 text holds.
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](unsigned char c) {
    hash ^= c;
    hash *= 1099511628211ull;
  };
  std::string memo;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (unsigned char c : i == 10 ? MemoPart(texts[i], memo) : texts[i]) add(c);
    add(0xFF);
  }
  return static_cast<std::int64_t>(hash);
}

void CreateReadingTableIfMissing(Connection& connection) {
  if (!connection.TableExists(kYomiTable)) connection.Execute(kCreateYomiTable);
}

void StoreReadings(Connection& connection, ReadingSource& source, std::int64_t idNo, const ReadingTexts& texts) {
  if (!connection.TableExists(kYomiTable)) return;
  WriteReadings(connection, source, idNo, texts);
}

void ReadEntryAgain(Connection& connection, std::int64_t idNo) {
  ReadingSource* source = connection.GetReadingSource();
  if (!source || !connection.TableExists(kYomiTable)) return;
  const Rows rows =
      connection.Select(std::string("SELECT ") + kTextColumns + " FROM YoteiTable t WHERE t.idNo=?", {Value(idNo)});
  std::array<std::string, 11> scratch;
  if (rows.RowCount() == 1) WriteReadings(connection, *source, idNo, TextsAt(rows, 0, 0, scratch));
}

void ForgetReadings(Connection& connection, std::int64_t idNo) {
  if (connection.TableExists(kYomiTable)) connection.Execute("DELETE FROM YomiTable WHERE YomiId=?", {Value(idNo)});
}

std::vector<std::int64_t> EntriesWithoutReadings(Connection& connection, ReadingCheck check) {
  std::vector<std::int64_t> ids;
  if (!connection.TableExists(kYomiTable)) {
    const Rows rows = connection.Select("SELECT idNo FROM YoteiTable ORDER BY idNo");
    for (int r = 0; r < rows.RowCount(); ++r) ids.push_back(VariantInt(rows.At(r, 0), 0));
    return ids;
  }
  if (check == ReadingCheck::Missing) {
    const Rows rows = connection.Select(
        "SELECT t.idNo FROM YoteiTable t LEFT JOIN YomiTable y ON y.YomiId=t.idNo WHERE y.YomiId IS NULL ORDER BY "
        "t.idNo");
    for (int r = 0; r < rows.RowCount(); ++r) ids.push_back(VariantInt(rows.At(r, 0), 0));
    return ids;
  }
  // Every entry's texts: read where the engine holds them rather than copied as one result.
  std::array<std::string, 11> scratch;
  connection.ForEachRow(std::string("SELECT t.idNo,y.SourceKey,") + kTextColumns +
                            " FROM YoteiTable t LEFT JOIN YomiTable y ON y.YomiId=t.idNo ORDER BY t.idNo",
                        {}, [&](const StatementRow& row) {
                          if (row.IsNullAt(1) || VariantInt(row.At(1), 0) != ReadingKeyOf(TextsAt(row, 2, scratch)))
                            ids.push_back(VariantInt(row.At(0), 0));
                        });
  return ids;
}

std::size_t FillReadings(Connection& connection, ReadingSource& source, const std::vector<std::int64_t>& ids,
                         const std::function<bool(std::size_t, std::size_t)>& progress) {
  CreateReadingTableIfMissing(connection);
  connection.Execute("DELETE FROM YomiTable WHERE YomiId NOT IN (SELECT idNo FROM YoteiTable)");
  constexpr std::size_t kBatch = 500;
  std::size_t done = 0;
  for (std::size_t from = 0; from < ids.size(); from += kBatch) {
    const std::size_t n = std::min(kBatch, ids.size() - from);
    std::string sql = std::string("SELECT t.idNo,") + kTextColumns + " FROM YoteiTable t WHERE t.idNo IN (?";
    for (std::size_t i = 1; i < n; ++i) sql += ",?";
    sql += ")";
    Params params(ids.begin() + static_cast<std::ptrdiff_t>(from), ids.begin() + static_cast<std::ptrdiff_t>(from + n));
    Transaction transaction(connection);
    const Rows rows = connection.Select(sql, params);
    std::array<std::string, 11> scratch;
    for (int r = 0; r < rows.RowCount(); ++r)
      WriteReadings(connection, source, VariantInt(rows.At(r, 0), 0), TextsAt(rows, r, 1, scratch));
    transaction.Commit();
    done += static_cast<std::size_t>(rows.RowCount());
    if (progress && !progress(from + n, ids.size())) break;
  }
  return done;
}

ReadingWatch::ReadingWatch(Connection& connection) : connection_(connection) {
  connection_.SetOpenHooks([this] { Opened(); },
                           [this] {
                             // What the engine said belongs to the files it closes.
                             const std::optional<Seen> following = std::exchange(following_, std::nullopt);
                             comparing_.reset();
                             if (following) Keep(*following);
                           });
  if (connection_.Connected()) Opened();
}

ReadingWatch::~ReadingWatch() {
  // Closing runs the hook, which keeps the state with the engine's errors kept from the log.
  connection_.Disconnect();
  connection_.SetOpenHooks({}, {});
}

std::optional<ReadingWatch::Seen> ReadingWatch::Now() {
  if (!connection_.GetReadingSource() || !connection_.TableExists(kYoteiTable)) return std::nullopt;
  const std::string schema = SchemaOf(connection_, kYoteiTable);
  const std::uint64_t attachment = connection_.AttachSerial(kYoteiTable);
  if (attachment == 0) return std::nullopt;
  const Rows rows = connection_.Select("PRAGMA " + schema + ".data_version");
  struct stat st {};
  if (::stat(connection_.TableFile(kYoteiTable).c_str(), &st) != 0) return std::nullopt;
  return Seen{attachment, VariantInt(rows.At(0, 0), 0), static_cast<std::uint64_t>(st.st_dev),
              static_cast<std::uint64_t>(st.st_ino)};
}

void ReadingWatch::Opened() {
  following_.reset();
  comparing_.reset();
  if (!connection_.GetReadingSource() || !connection_.TableExists(kYomiTable)) return;
  // In one transaction YoteiTable.dat stays read-locked: no program commits to it between what the
  // engine says of it and the state read from the file.
  Transaction reading(connection_);
  const std::optional<Seen> seen = Now();
  if (!seen) return;
  const std::string yomi = SchemaOf(connection_, kYomiTable);
  if (!HasStampTable(connection_, yomi)) return;
  const std::string state = FileState(connection_.TableFile(kYoteiTable));
  if (!state.empty() && KeptState(connection_, yomi) == state) following_ = seen;
  reading.Commit();
}

void ReadingWatch::Keep(const Seen& following) {
  if (!connection_.TableExists(kYomiTable)) return;
  Transaction writing(connection_);
  if (Now() != following) return;
  const std::string state = FileState(connection_.TableFile(kYoteiTable));
  if (state.empty()) return;
  const std::string yomi = SchemaOf(connection_, kYomiTable);
  if (!HasStampTable(connection_, yomi)) {
    connection_.Execute("CREATE TABLE " + yomi + "." + kStampTable + " (StampId INTEGER PRIMARY KEY, YoteiState TEXT)");
  } else if (KeptState(connection_, yomi) == state) {
    // Nothing wrote the entries since: YomiTable.dat is left as it is.
    return;
  }
  connection_.Execute("INSERT OR REPLACE INTO " + yomi + "." + kStampTable + " (StampId,YoteiState) VALUES (1,?)",
                      {state});
  writing.Commit();
}

bool ReadingWatch::NeedsComparison() {
  comparing_.reset();
  const std::optional<Seen> seen = Now();
  if (seen && seen == following_) return false;
  following_.reset();
  comparing_ = seen;
  return true;
}

void ReadingWatch::Compared() {
  const std::optional<Seen> seen = Now();
  if (comparing_ && seen == comparing_) {
    following_ = seen;
    // A state that cannot be kept only means that the next run compares again.
    try {
      Keep(*seen);
    } catch (const TesmaError&) {
    }
  }
  comparing_.reset();
}

}  // namespace tesma
