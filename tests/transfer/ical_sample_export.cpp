// Writes an iCalendar export of a few entries of every shape (times, an all-day entry, a night shift,
// a long memo, choices with a comma) below the folder given, and prints the file's path; the khal test
// hands that file to khal.

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "common/tesma_error.h"
#include "store/choice_lists.h"
#include "store/data_module.h"
#include "store/engine.h"
#include "transfer/ical.h"

int main(int argc, char** argv) {
  using namespace tesma;
  if (argc != 2) {
    std::fprintf(stderr, "usage: ical_sample_export FOLDER\n");
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder / "仕事");
    Connection db("m1db", folder / "main.db");
    db.PointAt(folder / "仕事");
    db.Execute(kCreateSelectTable);
    db.Execute(
        "INSERT INTO SelectTable (selectSyu,id,SortNo,SelectStr,HyojiChk) VALUES (1,1,1,'仕事',1),"
        "(2,1,1,'重要,至急',1)");
    ChoiceLists choices;
    choices.Load(db);
    std::vector<ItiranType> entries(4);
    entries[0].idNo = 1;
    entries[0].timeline = 20240105;
    entries[0].time1 = "930";
    entries[0].time2 = "1100";
    entries[0].koumoku[0] = "打ち合わせ";
    entries[0].koumoku[1] = "会議室A";
    entries[0].koumoku[2] = "予算の確認";
    entries[0].select = {1, 1, 0};
    entries[0].URL = "https://example.org/a";
    entries[1].idNo = 2;
    entries[1].timeline = 20240106;
    entries[1].koumoku[0] = "休み";
    entries[2].idNo = 3;
    entries[2].timeline = 20240107;
    entries[2].time1 = "2200";
    entries[2].time2 = "130";
    entries[2].koumoku[0] = "夜勤";
    entries[3].idNo = 4;
    entries[3].timeline = 20240108;
    entries[3].time1 = "0";
    entries[3].koumoku[0] = "健診";
    for (int i = 0; i < 10; ++i) entries[3].Memo += "検査の結果は二週間後に郵送でお届けします。\r\n";
    const std::filesystem::path file = WriteIcalExport(
        folder / "TESMA2TEXT", entries, {.summary = "koumoku1", .location = "koumoku2", .description = "koumoku3"},
        choices, "仕事", 20261219, std::time(nullptr));
    std::printf("%s\n", file.c_str());
  } catch (const TesmaError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
