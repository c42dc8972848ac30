#pragma once

// A real main window for the benchmarks: a program folder with the shipped definitions and one data set
// "仕事" holding the given entries, the window started on it on a fixed day, offscreen. The dialogs
// type decides how questions are answered.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_data.h"
#include "common/clock.h"
#include "common/dialogs.h"
#include "common/ini.h"
#include "common/paths.h"
#include "common/shell.h"
#include "common/text_file.h"
#include "context/app_context.h"
#include "main/mainPF.h"
#include "speech/recording_output.h"
#include "store/data_module.h"

namespace tesma::bench {

class NoShell final : public Shell {
 public:
  void Open(const std::string&) override {}
  bool Run(const std::string&, const std::vector<std::string>&, int, const Progress&) override { return false; }
};

// A prompt during a benchmark means the prepared folder is not what start-up expects: it is written
// down, given the cautious answer, and the benchmark fails.
class NoDialogs final : public Dialogs {
 public:
  void Message(const std::string& text, const std::string&) override { shown.push_back(text); }
  bool YesNo(const std::string& text, const std::string&) override {
    shown.push_back(text);
    return false;
  }
  Answer YesNoCancel(const std::string& text, const std::string&) override {
    shown.push_back(text);
    return Answer::Cancel;
  }
  bool ChooseFolder(std::string& path, const std::string&) override {
    shown.push_back("folder chooser at " + path);
    return false;
  }
  std::string ChooseFile(const std::string& title, const std::string&, const std::string&) override {
    shown.push_back("file chooser " + title);
    return {};
  }
  std::unique_ptr<CopyProgress> ShowCopyProgress(const std::string&) override { return nullptr; }

  std::vector<std::string> shown;
};

inline constexpr const char* kDataName = "仕事";

template <class DialogsType>
struct WindowBench {
  std::filesystem::path folder = MakeFolder();
  Paths paths{folder};
  FixedClock clock;
  RecordingSpeech speech = MakeRecordingSpeech(true);
  DialogsType dialogs;
  NoShell shell;
  DataModule store{paths, dialogs, clock};
  AppContext app{paths, clock, *speech.speech, dialogs, shell, store};
  std::unique_ptr<TForm1> form;

  WindowBench(Clock::TimePoint today, const std::vector<Entry>& entries)
      : WindowBench(today, [&](TableCursor& cursor) { AppendAll(cursor, entries); }) {}

  // The entries put in by fill, given the open YoteiTable cursor of the data set.
  WindowBench(Clock::TimePoint today, const std::function<void(TableCursor&)>& fill) : clock(today) {
    WriteTextLines(paths.File("kihon.dat"),
                   SplitLines(ReadFileBytes(std::filesystem::path(TESMA_SOURCE_DIR) / "resources" / "kihon.dat")));
    std::filesystem::create_directories(paths.DataFolder(kDataName));
    store.SetCurrentDataName(kDataName);
    store.OpenDataSetDatabase();
    store.CreateTablesIfMissing();
    TableCursor& cursor = store.Table();
    cursor.Open(kYoteiTable);
    fill(cursor);
    cursor.Close();
    store.M1db().Disconnect();
    store.SetCurrentDataName({});
    WriteSetting(VerIniOf(paths.DataFolder(kDataName)), ver::kVersion, "1062");
    WriteSetting(paths.HasetIni(), haset::kCurrentDataName, kDataName);

    form = std::make_unique<TForm1>(app);
    // A desktop-sized window, so painted figures cover a screenful of rows.
    form->resize(1280, 800);
    form->show();
    // Whether it got there is asked by each benchmark, which then names the reason.
    static_cast<void>(QTest::qWaitFor([&] { return form->Ready() || !form->isVisible(); }, 10000));
  }
  ~WindowBench() {
    form.reset();
    store.M1db().Disconnect();
    store.M2db().Disconnect();
    std::filesystem::remove_all(folder);
  }
  WindowBench(const WindowBench&) = delete;
  WindowBench& operator=(const WindowBench&) = delete;
};

// main() of a benchmark program with windows: offscreen unless told otherwise (set before the
// QApplication, so a run outside scripts/bench needs no display), and the window fixture ended by
// endFixture while the QApplication is still there.
inline int RunWithWindows(int argc, char** argv, const std::function<void()>& endFixture) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  benchmark::RunSpecifiedBenchmarks();
  endFixture();
  benchmark::Shutdown();
  return 0;
}

}  // namespace tesma::bench
