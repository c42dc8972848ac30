// Shortcut.ini read by its own line rules, and the exclusion list's cipher.

#include <gtest/gtest.h>

#include "common/sjis.h"
#include "common/tesma_error.h"
#include "setup/exclusion_list.h"
#include "setup/shortcut_ini.h"
#include "test_support.h"

namespace tesma::setup {
namespace {

using Lines = std::vector<std::string>;

TEST(ShortcutIniTest, SectionsInAnyLetterCaseAppFolderPathAndCheckBoxes) {
  // The second AppPh section stands after [END], so its 0= must not replace the first. The line
  // before any section belongs to none and is dropped.
  ShortcutIni ini = ParseShortcutIni(
      {"stray=ignored", "[appph]", "0=テスマ2", "1=bin", "[unknown]", "2=still AppPh", "[デスクトップ]", "ChkBox=1",
       "[スタートメニュー]", "ChkBox=0", "[END]", "[プログラム]", "ChkBox=1", "[AppPh]", "0=after end"},
      "");
  // The values are joined with slashes. An unknown section does not end the one before it, so 2=
  // still counts for AppPh.
  EXPECT_EQ(ini.appFolderPath, "テスマ2/bin/still AppPh");
  // The standard destination is the 0= part alone, without the parts that follow.
  EXPECT_EQ(ini.standardDestination, "テスマ2");
  // The order is desktop, start menu, programs. The start menu is false because of ChkBox=0, the
  // programs because their ChkBox=1 comes after [END].
  EXPECT_EQ(ini.checkBoxShown, (std::array<bool, 3>{true, false, false})) << "nothing after [END] is read";
  EXPECT_FALSE(ini.customAllowed);
  EXPECT_EQ(ini.agreementText, "");
}

TEST(ShortcutIniTest, AgreementTextIsFoundAfterEnd) {
  ShortcutIni ini = ParseShortcutIni({"[AppPh]", "0=x", "[END]", "[LISENCE]", "一行目", "", "[END]", "三行目"}, "");
  // Everything after the heading is text, even an empty line or another [END]. The lines are
  // joined with CR LF, with none after the last.
  EXPECT_EQ(ini.agreementText, "一行目\r\n\r\n[END]\r\n三行目");
  EXPECT_EQ(ParseShortcutIni({"[lisence]"}, "").agreementText, "");
}

TEST(ShortcutIniTest, ShortcutLinesEndAtTheFirstEmptyLineOrRunOnIntoTheNextSection) {
  // In the desktop section the empty line ends the list, so ShortCut2 is lost although its section
  // goes on. The start menu has no empty line of its own, and its list takes in the next section's
  // line as well.
  ShortcutIni ini = ParseShortcutIni(
      {"[デスクトップ]", "ChkBox=1", "ShortCut1=テスマ2,tesma2", "", "ShortCut2=lost,x", "[スタートメニュー]",
       "1=テスマ", "2=道具", "ShortCut1=変換,Quorex", "[プログラム]", "ShortCut1=手引き,doc\\help.txt", "", "[END]"},
      "");
  const auto& desktop = ini.shortcuts[static_cast<int>(ShortcutPlace::Desktop)];
  // Stops the test here if the size is wrong, since the elements are indexed next.
  ASSERT_EQ(desktop.size(), 1u);
  EXPECT_EQ(desktop[0].name, "テスマ2");
  EXPECT_EQ(desktop[0].target, "tesma2");
  EXPECT_TRUE(desktop[0].folders.empty());
  // The start menu's lines run on through [プログラム] to its empty line.
  const auto& start = ini.shortcuts[static_cast<int>(ShortcutPlace::StartMenu)];
  ASSERT_EQ(start.size(), 2u);
  EXPECT_EQ(start[0].folders, (Lines{"テスマ", "道具"}));
  EXPECT_EQ(start[0].name, "変換");
  // The folders given by 1= and 2= apply to each shortcut of the run, also to the one standing
  // under the next heading.
  EXPECT_EQ(start[1].folders, (Lines{"テスマ", "道具"}));
  // The target keeps its backslash; it is not turned into a path at this stage.
  EXPECT_EQ(start[1].target, "doc\\help.txt");
  // The programs section is also read for itself, so its one shortcut appears in both places.
  EXPECT_EQ(ini.shortcuts[static_cast<int>(ShortcutPlace::Programs)].size(), 1u);
}

TEST(ShortcutIniTest, CustomComesFromTheIniValueAndTheFileIsShiftJis) {
  test::TempFolder folder;
  const auto file = folder / "Shortcut.ini";
  // The hiragana heading is a different name and does not count as the custom section. Around SET
  // the letter case and the spaces are ignored.
  test::WriteBytes(file, Cp932Encode("[AppPh]\r\n0=テスマ2\r\n[かすたむ]\r\n[カスタム]\r\n  set =  1 \r\n[END]\r\n"));
  ShortcutIni ini = ReadShortcutIni(file);
  EXPECT_TRUE(ini.customAllowed);
  EXPECT_EQ(ini.appFolderPath, "テスマ2");
  test::WriteBytes(file, Cp932Encode("[カスタム]\r\nSET=0\r\n"));
  EXPECT_FALSE(ReadShortcutIni(file).customAllowed);
  // 0x82 begins a two-byte character, and the carriage return after it cannot be its second byte.
  // The file is refused instead of being read with a damaged name.
  test::WriteBytes(file, std::string("[AppPh]\r\n0=\x82\r\n"));
  EXPECT_THROW(ReadShortcutIni(file), TesmaError);
}

TEST(ShortcutIniTest, PathsOfTheFileStayInsideTheFolderTheyAreJoinedTo) {
  // The drive is dropped and backslashes become separators.
  EXPECT_EQ(RelativePathOf("C:\\テスマ2\\bin"), std::filesystem::path("テスマ2/bin"));
  // Parent steps are left out, not resolved, so the result cannot climb out of the folder.
  EXPECT_EQ(RelativePathOf("..\\..\\etc/passwd"), std::filesystem::path("etc/passwd"));
  // The leading slash has to go: joining an absolute path to a folder with std::filesystem would
  // discard the folder.
  EXPECT_EQ(RelativePathOf("/abs//x/./y"), std::filesystem::path("abs/x/y"));
  EXPECT_EQ(RelativePathOf(""), std::filesystem::path());
}

TEST(ExclusionListTest, RoundTripWithAFreshIvEachTime) {
  test::TempFolder folder;
  const auto first = folder / "a.dat";
  const auto second = folder / "b.dat";
  const Lines names{"Haset.ini", "tango.txt", "マイ辞書.txt"};
  WriteExclusionList(first, names, "hlvxkey");
  WriteExclusionList(second, names, "hlvxkey");
  EXPECT_EQ(ReadExclusionList(first, "hlvxkey"), names);
  EXPECT_NE(test::ReadBytes(first), test::ReadBytes(second)) << "the IV is random";
  // The names joined by commas take 9 + 1 + 9 + 1 + 12 = 32 bytes in Shift_JIS, where each of the
  // four Japanese characters takes two. As 32 is a multiple of 8, a full block of 8 is added: 40,
  // plus the 8 of the IV.
  EXPECT_EQ(test::ReadBytes(first).size(), 8u + 40u) << "IV, then the list of 32 bytes and a whole block of padding";
  EXPECT_EQ(test::ReadBytes(first).find("Haset"), std::string::npos);
  // Spaces and line ends around a name are cut off, and empty entries are dropped.
  EXPECT_EQ(ExclusionNames(" a.txt ,, b.ini,\r\n"), (Lines{"a.txt", "b.ini"}));
}

TEST(ExclusionListTest, WrongKeyDamagedFileAndMissingFileAreRefused) {
  // A fixed IV gives the same bytes on every run, so the outcome with the wrong key cannot vary by
  // chance.
  const std::string iv = "12345678";
  const std::string bytes = EncipherExclusionList("Haset.ini,Form.ini", "hlvxkey", iv);
  EXPECT_EQ(DecipherExclusionList(bytes, "hlvxkey"), "Haset.ini,Form.ini");
  EXPECT_THROW(DecipherExclusionList(bytes, "another"), TesmaError);
  // One byte less leaves the length no multiple of the block size.
  EXPECT_THROW(DecipherExclusionList(bytes.substr(0, bytes.size() - 1), "hlvxkey"), TesmaError);
  // These 8 bytes are the IV alone, with no list after it.
  EXPECT_THROW(DecipherExclusionList(bytes.substr(0, 8), "hlvxkey"), TesmaError);
  EXPECT_THROW(EncipherExclusionList("x", "", iv), TesmaError);
  test::TempFolder folder;
  // The message matters here, not just the type, so the exception is caught by hand; FAIL is
  // reached only if nothing was thrown.
  try {
    ReadExclusionList(folder / kExclusionFile, "hlvxkey");
    FAIL() << "a missing file was read";
  } catch (const TesmaError& error) {
    EXPECT_NE(std::string(error.what()).find("setupteigi.dat がありません"), std::string::npos) << error.what();
  }
}

TEST(ExclusionListTest, TheKeyComesFromTheSettingFile) {
  test::TempFolder folder;
  const auto ini = folder / kSetupIni;
  // The file has not been written yet.
  EXPECT_THROW(ReadExclusionKey(ini), TesmaError);
  test::WriteBytes(ini, Cp932Encode("[除外リスト]\r\n鍵=hlvxkey\r\n"));
  EXPECT_EQ(ReadExclusionKey(ini), "hlvxkey");
}

}  // namespace
}  // namespace tesma::setup
