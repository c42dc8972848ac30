#include <gtest/gtest.h>

#include "common/geometry.h"
#include "common/ini.h"
#include "common/tesma_error.h"
#include "test_support.h"

namespace tesma {
namespace {

constexpr WindowRect kOpening{100, 200, 640, 480};  // top, left, width, height as the window is built
constexpr WindowRect kMaximised{0, 0, 1920, 1040};

TEST(FormIni, StoresTopUnderLeftLeftUnderTopAndTheHeightUnderHeigth) {
  test::TempFolder dir;
  const auto formIni = dir / "Form.ini";
  EXPECT_EQ(FormGeometryText(formIni, "help", kOpening), "100,200,640,480,0");

  SaveFormGeometry(formIni, "help", {10, 20, 300, 200}, false);
  SaveFormGeometry(formIni, "dust", {1, 2, 3, 4}, true);
  EXPECT_EQ(test::ReadBytes(formIni),
            "[help]\r\nLeft=10\r\nTop=20\r\nWidth=300\r\nHeigth=200\r\nMax=0\r\n"
            "[dust]\r\nLeft=1\r\nTop=2\r\nWidth=3\r\nHeigth=4\r\nMax=1\r\n");
  EXPECT_EQ(FormGeometryText(formIni, "HELP", kOpening), "10,20,300,200,0");
  EXPECT_EQ(FormGeometryText(formIni, "dust", kOpening), "1,2,3,4,1");

  // A file from an earlier release holding only some keys: the others come from the window.
  test::WriteBytes(formIni, "[select]\nLeft=5\nHeigth=7\n");
  EXPECT_EQ(FormGeometryText(formIni, "select", kOpening), "5,200,640,7,0");
  EXPECT_EQ(WindowRectText({5, 6, 7, 8}), "5,6,7,8,0");
}

// One run of the program: a keeper made when the window opens, restored, then resized by the user.
struct ProgramRun {
  GeometryKeeper keeper;
  GeometryKeeper::Restored restored;
  ProgramRun(const std::filesystem::path& formIni, bool noGeometryStore)
      : keeper(formIni, "help", noGeometryStore), restored(keeper.Restore(kOpening)) {}
};

TEST(GeometryKeeper, ReopensMaximisedAfterAMaximisedCloseAndAtTheRestoredRectangleAfterward) {
  test::TempFolder dir;
  const auto formIni = dir / "Form.ini";
  WriteSetting(formIni, "other", "k", "v");  // Form.ini exists, so geometry is stored

  {
    ProgramRun first(formIni, false);
    EXPECT_FALSE(first.restored.maximised);
    EXPECT_EQ(first.restored.rect, kOpening);
    first.keeper.Record(true, kMaximised, kMaximised);  // the user maximises, then closes
  }
  const WindowRect restoredByUser{50, 60, 700, 500};
  {
    ProgramRun second(formIni, false);
    EXPECT_TRUE(second.restored.maximised);
    EXPECT_TRUE(second.keeper.RememberedMaximised());
    // Restoring to normal size: the window still reports its maximised bounds, its frame is the truth.
    second.keeper.Record(false, kMaximised, restoredByUser);
    EXPECT_FALSE(second.keeper.RememberedMaximised());
    EXPECT_EQ(FormGeometryText(formIni, "help", kOpening), "50,60,700,500,0");
  }
  {
    ProgramRun third(formIni, false);
    EXPECT_FALSE(third.restored.maximised);
    EXPECT_EQ(third.restored.rect, restoredByUser);
    // An ordinary resize records the window's own bounds, not the frame.
    third.keeper.Record(false, {51, 61, 710, 510}, {0, 0, 1, 1});
  }
  ProgramRun fourth(formIni, false);
  EXPECT_EQ(fourth.restored.rect, (WindowRect{51, 61, 710, 510}));
}

TEST(GeometryKeeper, WithoutFormIniAtStartEveryWindowStaysMaximisedForTheRun) {
  test::TempFolder dir;
  const auto formIni = dir / "Form.ini";
  ProgramRun first(formIni, true);
  EXPECT_TRUE(first.restored.maximised);
  first.keeper.Record(false, {1, 2, 300, 400}, {1, 2, 300, 400});
  // Form.ini now holds a normal rectangle, yet the run still opens windows maximised.
  EXPECT_EQ(FormGeometryText(formIni, "help", kOpening), "1,2,300,400,0");
  ProgramRun second(formIni, true);
  EXPECT_TRUE(second.restored.maximised);
  EXPECT_EQ(second.restored.rect, kOpening);
  // The next run (Form.ini present at its start) uses what was recorded.
  ProgramRun nextRun(formIni, false);
  EXPECT_FALSE(nextRun.restored.maximised);
  EXPECT_EQ(nextRun.restored.rect, (WindowRect{1, 2, 300, 400}));
}

TEST(GeometryKeeper, AHandEditedNumberThatIsNoNumberFallsBackToTheWindowsOwnAndIsNamed) {
  test::TempFolder dir;
  const auto formIni = dir / "Form.ini";
  test::WriteBytes(formIni, "[help]\r\nLeft=1O\r\nTop=2\r\nWidth=3\r\nHeigth=4\r\nMax=0\r\n");
  GeometryKeeper keeper(formIni, "help", false);
  GeometryKeeper::Restored restored = keeper.Restore(kOpening);
  EXPECT_FALSE(restored.maximised);
  EXPECT_EQ(restored.rect, (WindowRect{kOpening.top, 2, 3, 4}));
  EXPECT_EQ(restored.problems,
            std::vector<std::string>{formIni.string() + " [help] Left の値 '1O' は整数ではありませんので既定値 " +
                                     std::to_string(kOpening.top) + " を使います"});

  // A maximised flag that does not read means a window of normal size.
  test::WriteBytes(formIni, "[help]\r\nLeft=1\r\nTop=2\r\nWidth=3\r\nHeigth=4\r\nMax=yes\r\n");
  restored = keeper.Restore(kOpening);
  EXPECT_FALSE(restored.maximised);
  EXPECT_EQ(restored.rect, (WindowRect{1, 2, 3, 4}));
  EXPECT_EQ(restored.problems.size(), 1u);
}

constexpr char kMainBlock[] =
    "\r\n"
    "Main\r\n"
    "date=80,90,100,110,120,130,140,150\r\n"
    "kenmei=200,,200,200,200,200,200,200\r\n"
    "[END]\r\n"
    "\r\n"
    "dust\r\n"
    "date=1,2,3,4,5,6,7,8\r\n"
    "[END]\r\n";

TEST(GridSize, ColumnWidthsReadsTheCurrentZoomLevel) {
  test::TempFolder dir;
  const auto file = dir / "GridSize.dat";
  EXPECT_EQ(ColumnWidths(file, "Main", "date", 1), "");
  test::WriteBytes(file, std::string(kMainBlock) + "\r\n TEIGISET \r\n no = 30,31 \r\n");
  struct Case {
    const char* block;
    const char* keys;
    int zoom;
    const char* expected;
  } cases[] = {
      {"Main", "date,kenmei", 1, "80,200"}, {"Main", "date,kenmei", 3, "100,200"},
      {"main", "kenmei,date", 2, "64,90"},  // empty stored width; block key in other case
      {"Main", "date,memo", 8, "150,64"},   // no line for memo ("date" of "dust" is not taken)
      {"TeigiSet", "no", 2, "31"},          // blanks around key and list
      {"TeigiSet", "no", 3, "64"},          {"Selectset", "no", 1, ""},  // block missing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.block) + " " + c.keys + " " + std::to_string(c.zoom));
    EXPECT_EQ(ColumnWidths(file, c.block, c.keys, c.zoom), c.expected);
  }
}

TEST(GridSize, TheFirstSaveOnlyCreatesAnEmptyFileAndTheNextMakesTheBlock) {
  test::TempFolder dir;
  const auto file = dir / "GridSize.dat";
  SaveColumnWidths(file, "Selectset", "no,namae", "40,120", 1);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(test::ReadBytes(file), "");
  EXPECT_EQ(ColumnWidths(file, "Selectset", "no,namae", 1), "");

  SaveColumnWidths(file, "Selectset", "no,namae", "40,120", 2);
  EXPECT_EQ(test::ReadBytes(file),
            "\r\nSelectset\r\nno=40,40,40,40,40,40,40,40\r\nnamae=120,120,120,120,120,120,120,120\r\n[END]\r\n");
  EXPECT_EQ(ColumnWidths(file, "Selectset", "no,namae", 5), "40,120");
}

TEST(GridSize, AWidthChangedAtZoomThreeTouchesOnlyTheThirdWidth) {
  test::TempFolder dir;
  const auto file = dir / "GridSize.dat";
  test::WriteBytes(file, kMainBlock);
  SaveColumnWidths(file, "MAIN", "date,kenmei", "333,444", 3);
  EXPECT_EQ(test::ReadBytes(file),
            "\r\n"
            "Main\r\n"
            "date=80,90,333,110,120,130,140,150\r\n"
            "kenmei=200,64,444,200,200,200,200,200\r\n"  // the empty width becomes 64
            "[END]\r\n"
            "\r\n"
            "dust\r\n"
            "date=1,2,3,4,5,6,7,8\r\n"
            "[END]\r\n");

  // A column new to an existing block lands before "[END]" and keeps its width at the zoom level it
  // was set at.
  SaveColumnWidths(file, "dust", "memo", "77", 3);
  EXPECT_EQ(ColumnWidths(file, "dust", "date,memo", 3), "3,77");
  EXPECT_EQ(ColumnWidths(file, "dust", "memo", 1), "64");
  EXPECT_NE(test::ReadBytes(file).find("date=1,2,3,4,5,6,7,8\r\nmemo=64,64,77,64,64,64,64,64\r\n[END]\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tesma
