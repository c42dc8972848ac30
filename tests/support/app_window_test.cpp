/*
 * Sets up the program state a window test starts from. The session's day comes from the fixed
 * clock, data sets are real SQLite files written through the same data module the windows use, and
 * prompts are answered by scripts queued before they open. MakeDataSet builds on OpenDataSet, then
 * disconnects and clears the current name, so the test has to open the set itself.
 */
#include "app_window_test.h"

#include <QLineEdit>
#include <filesystem>

#include "common/ini.h"
#include "common/text_file.h"

namespace tesma::test {

void AppWindowTest::SetUp() {
  const LocalDateTime now = ToLocal(clock_.Now());
  // The day is packed as decimal yyyymmdd: 6 May 2024 gives 20240000 + 500 + 6 = 20240506.
  app_.session.today = now.year * 10000 + now.month * 100 + now.day;
}

void AppWindowTest::AnswerPrompt(const std::string& text, const std::string& mode) {
  // The script runs only when the prompt opens, after this method has returned, so text and mode
  // are captured by value.
  modals_.Push([this, text, mode](QWidget& window) {
    if (!mode.empty()) {
      EXPECT_EQ(app_.OpenMode(), mode);
    }
    auto* edit = window.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr) << "no field in " << window.windowTitle().toStdString();
    edit->setFocus();
    Commit(edit, QString::fromStdString(text));
    QTest::keyClick(edit, Qt::Key_Return);
  });
}

void AppWindowTest::UseShippedDefinitions() {
  WriteTextLines(paths_.File("kihon.dat"), SplitLines(ReadFileBytes(Resource("kihon.dat"))));
}

void AppWindowTest::OpenDataSet(const std::string& name) {
  // SQLite creates a missing database file but not a missing folder, so the folder comes first.
  std::filesystem::create_directories(paths_.DataFolder(name));
  store_.SetCurrentDataName(name);
  store_.OpenDataSetDatabase();
  store_.CreateTablesIfMissing();
}

void AppWindowTest::MakeDataSet(const std::string& name, const std::vector<EntryRow>& rows,
                                const std::string& password) {
  OpenDataSet(name);
  WriteSetting(paths_.DataFolder(name) / "Ver.ini", ver::kVersion, "1062");
  for (const EntryRow& r : rows) {
    store_.M1db().Execute(
        "INSERT INTO YoteiTable (timeline, time1, koumoku1, DelChk, Memo, select1) VALUES (?, ?, ?, ?, ?, ?)",
        {Value(r.day), Value(r.time1), Value(r.subject), Value(r.deleted ? 1 : 0), Value(r.memo), Value(r.select1)});
  }
  if (!password.empty()) store_.StorePassword(password);
  store_.M1db().Disconnect();
  store_.SetCurrentDataName({});
}

}  // namespace tesma::test
