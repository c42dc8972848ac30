#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>

#include "backup/backup.h"
#include "backup/data_copy.h"
#include "common/clock.h"
#include "common/paths.h"
#include "common/text_file.h"
#include "speech/scripted_dialogs.h"
#include "store/data_module.h"
#include "test_support.h"

namespace tesma::test {

// The rows of every table of a database file, as text.
inline std::string DumpDatabase(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string dump;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "<unreadable>";
  }
  std::vector<std::string> tables;
  auto collect = [](void* out, int, char** values, char**) {
    static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
    return 0;
  };
  sqlite3_exec(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", collect, &tables, nullptr);
  for (const std::string& table : tables) {
    dump += "[" + table + "]";
    sqlite3_exec(
        db, ("SELECT * FROM \"" + table + "\" ORDER BY rowid").c_str(),
        [](void* out, int n, char** values, char**) {
          auto& text = *static_cast<std::string*>(out);
          for (int i = 0; i < n; ++i) text += std::string(values[i] ? values[i] : "NULL") + "|";
          text += "\n";
          return 0;
        },
        &dump, nullptr);
  }
  sqlite3_close(db);
  return dump;
}

// Every file below folder (journals aside) with its content; database files by their rows.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string relative = std::filesystem::relative(entry.path(), folder).string();
    if (entry.is_directory()) {
      files[relative + "/"] = "";
    } else if (relative.size() < 8 || relative.compare(relative.size() - 8, 8, "-journal") != 0) {
      files[relative] = IsDatabaseFile(entry.path()) ? DumpDatabase(entry.path()) : ReadBytes(entry.path());
    }
  }
  return files;
}

// A program folder with data sets in dat, a data module on it and the backup services.
class BackupTest : public ::testing::Test {
 protected:
  // The shipped files and the user's files in folders of their own, as in an installed program.
  TempFolder program;
  Paths paths{program / "program", program / "user"};
  ScriptedDialogs dialogs;
  FixedClock clock{FromLocal(2024, 5, 6, 9, 7, 10)};
  DataModule store{paths, dialogs, clock, PasswordCost::Minimum()};
  BackupServices services{store, paths, dialogs, clock};

  void SetUp() override {
    std::filesystem::create_directories(paths.ProgramFolder());
    std::filesystem::create_directories(paths.UserFolder());
    WriteTextLines(paths.ShippedFile("kihon.dat"), {"[定義]", "1=koumoku1,件名,,1,1,1,1,1", "[定義終わり]"});
    WriteTextLines(paths.GridSizeDat(), {"[main]", "no,idno=40,80"});
  }

  // A data set with entries (titles name + number), its own kihon.dat and Ver.ini; it stays current.
  void MakeDataSet(const std::string& name, int entries) {
    store.SetCurrentDataName(name);
    store.OpenDataSetDatabase();
    store.CreateTablesIfMissing();
    Transaction transaction(store.M1db());
    for (int i = 0; i < entries; ++i) {
      store.M1db().Execute("INSERT INTO YoteiTable (timeline,koumoku1,Memo,DelChk) VALUES (?,?,?,0)",
                           {20240501 + i % 28, name + std::to_string(i), std::string(200, 'm')});
    }
    transaction.Commit();
    WriteTextLines(paths.DataFolder(name) / "kihon.dat",
                   {"[定義]", "1=koumoku1," + name + ",,1,1,1,1,1", "[定義終わり]"});
    WriteTextLines(paths.DataFolder(name) / "Ver.ini", {"[バージョン]", "設定=1062"});
  }
  void UseDataSet(const std::string& name) {
    store.SetCurrentDataName(name);
    store.M1db().PointAt(store.DataFolder());
  }
  int EntriesOf(const std::string& name) {
    Connection db("count", paths.TempFolder() / "count.db");
    db.PointAt(paths.DataFolder(name));
    Rows rows = db.Select("SELECT count(*) FROM YoteiTable");
    return static_cast<int>(std::get<std::int64_t>(rows.At(0, 0).v));
  }
  // Writes junk over the middle of a table file, as a crash of the disk would.
  void Spoil(const std::filesystem::path& file) {
    store.M1db().Disconnect();
    // The table definitions after the file header: the file can no longer be read at all. (Damage the
    // engine's check merely lists leaves a data set that still reads, and passes.)
    std::string bytes = ReadBytes(file);
    bytes.replace(100, 1200, std::string(1200, 'Z'));
    WriteBytes(file, bytes);
  }
  // A backup folder made by hand, holding one file.
  void MakeStampFolder(const std::filesystem::path& destination, const std::string& name) {
    std::filesystem::create_directories(destination / name);
    WriteBytes(destination / name / "marker", name);
  }
  std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace tesma::test
