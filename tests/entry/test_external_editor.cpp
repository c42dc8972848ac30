// The external editor list and the exchange with a real editor process: small shell scripts stand in
// for the editor, started through the real process shell, and record what they were given.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/ini.h"
#include "common/paths.h"
#include "common/process_shell.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"
#include "context/app_context.h"
#include "entry/external_editor.h"
#include "speech/recording_output.h"
#include "speech/scripted_dialogs.h"
#include "store/data_module.h"
#include "test_support.h"

namespace tesma {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The real way programs are started; the desktop's open plays no part here.
class ProgramShell final : public ProcessShell {
 public:
  void Open(const std::string&) override {}
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  // Keeps the pointer to the name, not a copy, so the name must outlive the object. The callers
  // pass literals.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv runs, because the text getenv points to may not
    // survive a change to the environment.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      // A variable that was not set before is removed again. Setting it to an empty string would
      // leave a different environment behind.
      unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly over a later value.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  // Empty when the variable did not exist, which is not the same as a variable holding an empty
  // string.
  std::optional<std::string> old_;
};

void WriteScript(const fs::path& file, const std::string& body) {
  test::WriteBytes(file, "#!/bin/sh\n" + body);
  // Replaces the file's permissions as a whole. The execute bit matters here: without it the
  // script could not be started or be found as a program.
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// The order is whatever the file system gives, and a missing folder throws. The exchange tests
// therefore create the temporary folder before they check that it is empty.
std::vector<std::string> EntriesOf(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// A program context on a temporary program folder that starts programs for real.
class ContextTest : public ::testing::Test {
 protected:
  test::TempFolder program_;
  Paths paths_{program_.Path()};
  ScriptedDialogs dialogs_;
  FixedClock clock_{FromLocal(2024, 5, 6, 9, 0)};
  RecordingSpeech speech_ = MakeRecordingSpeech();
  ProgramShell shell_;
  DataModule store_{paths_, dialogs_, clock_, PasswordCost::Minimum()};
  AppContext app_{paths_, clock_, *speech_.speech, dialogs_, shell_, store_};
};

class ExchangeTest : public ContextTest {
 protected:
  ExchangeTest() {
    // Both folders must exist first: the scripts below are written into one, and the exchange puts
    // its files under the other through TEMP.
    fs::create_directories(temp_);
    fs::create_directories(bin_);
    // What every stand-in does first: its arguments one a line, and a copy of the file it was given.
    const std::string record = "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + (work_ / "args.txt").string() +
                               "'; done\n"
                               "for last; do :; done\n"
                               "cp \"$last\" '" +
                               (work_ / "seen.bin").string() + "'\n";
    // あ in UTF-8 is E3 81 82, as the desktop's editors save it.
    WriteScript(bin_ / "appender", record + "printf '\\343\\201\\202\\n' >> \"$last\"\n");
    // Saves it in Shift-JIS (い is 82 A2), as an editor set to the Windows code page does.
    WriteScript(bin_ / "sjissaver", record + "printf '\\202\\242\\r\\n' > \"$last\"\n");
    // Does not touch the file after copying it, which stands for an editor closed without saving.
    WriteScript(bin_ / "looker", record);
    // Saves what it was given as it was, a little later than it was written.
    WriteScript(bin_ / "resaver", record + "sleep 0.05\ncat \"$last\" > \"$last.new\"\nmv \"$last.new\" \"$last\"\n");
    // Saves in a code CP932 does not read.
    WriteScript(bin_ / "badsaver", record + "printf '\\377\\377\\r\\n' > \"$last\"\n");
  }

  void UseEditor(const std::string& fileName, const std::string& option, const std::string& path = {}) {
    app_.session.activeEditor = {1, "テスト", fileName, path.empty() ? bin_.string() : path, option};
  }
  Lines Args() const {
    if (!fs::exists(work_ / "args.txt")) return {};
    // The arguments as the program received them (UTF-8).
    return SplitLines(test::ReadBytes(work_ / "args.txt"));
  }
  std::string Seen() const { return test::ReadBytes(work_ / "seen.bin"); }

  test::TempFolder work_;
  fs::path temp_ = work_ / "temp";
  fs::path bin_ = work_ / "bin";
  // Declared last because it needs temp_. It is also destroyed first, so TEMP is put back before
  // the folder it names goes away.
  ScopedEnv tempVariable_{"TEMP", temp_.string()};
};

TEST_F(ExchangeTest, EditAndViewWithEditorsThatSaveOrNot) {
  struct Case {
    const char* editor;
    EditorMode mode;
    // No value means that nothing was brought back, as opposed to a saved but empty text.
    std::optional<std::string> result;
    Lines optionWords;
    const char* fileName;
  } cases[] = {
      {"appender", EditorMode::Edit, "一行目\r\n二行目\r\nあ\r\n", {"/endesc"}, "tesma2Temp訂正.txt"},
      {"sjissaver", EditorMode::Edit, "い\r\n", {"/endesc"}, "tesma2Temp訂正.txt"},
      {"looker", EditorMode::Edit, std::nullopt, {"/endesc"}, "tesma2Temp訂正.txt"},
      // Viewing never brings anything back, even when the editor saves.
      {"appender", EditorMode::View, std::nullopt, {"/ro", "/endesc"}, "tesma2Temp閲覧.txt"},
      {"looker", EditorMode::View, std::nullopt, {"/ro", "/endesc"}, "tesma2Temp閲覧.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.editor) + (c.mode == EditorMode::Edit ? " edit" : " view"));
    fs::remove(work_ / "args.txt");
    // The comma separates the two modes: editing gets "/endesc", and viewing gets "/ro" and
    // "/endesc" as two words.
    UseEditor(c.editor, "/endesc,/ro /endesc");
    EXPECT_EQ(EditInExternalEditor(app_, c.mode, "一行目\n二行目"), c.result);

    // The option words, then the file as one argument.
    Lines args = Args();
    // Has to stop the test on failure, because the lines below take the last argument and would
    // misbehave on an empty list.
    ASSERT_EQ(args.size(), c.optionWords.size() + 1);
    EXPECT_EQ(Lines(args.begin(), args.end() - 1), c.optionWords);
    const fs::path file = args.back();
    EXPECT_EQ(file.filename().string(), c.fileName);
    // Two levels up, as the file lies in a folder of its own directly under TEMP.
    EXPECT_EQ(file.parent_path().parent_path(), temp_);
    // What the editor was given: UTF-8, the platform's own line ends.
    EXPECT_EQ(Seen(), "一行目\n二行目\n");
    // The file and its folder are gone.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(EntriesOf(temp_).empty());
  }
  EXPECT_TRUE(dialogs_.ShownPrompts().empty());
}

TEST_F(ExchangeTest, WithoutADesktopOpenerAFileGoesToTheActiveEditorElseAMessageSaysWhatIsMissing) {
  const fs::path file = work_ / "tango.txt";
  test::WriteBytes(file, "");
  UseEditor("looker", "-e,-v");
  OpenWithoutDesktop(app_, file.string(), file);
  // The call does not wait for the editor to finish, so the record is polled for up to five
  // seconds until the option word and the path have both arrived.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Args().size() == 2; }, 5000));
  EXPECT_EQ(Args(), (Lines{"-e", file.string()}));
  EXPECT_TRUE(dialogs_.ShownPrompts().empty());

  dialogs_.ExpectMessage("ファイル " + file.string() +
                         " を開くプログラムがありません。xdg-utils とテキストエディタを入れるか、エディタの設定で"
                         "エディタを選んでください");
  // No such program is in the folder, so the start fails and the queued message has to appear.
  UseEditor("no-such-editor", ",");
  OpenWithoutDesktop(app_, file.string(), file);
  dialogs_.ExpectMessage("https://example.jp を開くプログラムがありません。xdg-utils を入れてください");
  // The empty path says that this target is no file an editor could take. The message therefore
  // suggests xdg-utils alone.
  OpenWithoutDesktop(app_, "https://example.jp", {});
}

TEST_F(ExchangeTest, AFileSavedUnchangedIsReadBackWithEveryLineEndedByCrLf) {
  UseEditor("resaver", ",");
  // The content is the same as before, yet a value comes back: a save counts even when it changes
  // nothing. The text "a", "b" without a final line end gains one.
  EXPECT_EQ(EditInExternalEditor(app_, EditorMode::Edit, "a\nb"), "a\r\nb\r\n");
  // No option words: the file path alone.
  EXPECT_EQ(Args().size(), 1u);
  // An empty text that was saved comes back as an empty string, not as the missing value that
  // stands for no save.
  EXPECT_EQ(EditInExternalEditor(app_, EditorMode::Edit, ""), "");
}

TEST_F(ExchangeTest, AProgramThatCannotStartGivesNothingBackAndLeavesNoFile) {
  struct Case {
    const char* fileName;
    std::string path;
  } cases[] = {
      {"no-such-editor-7f3a", ""},
      {"appender", (work_ / "missing").string()},
      {"", bin_.string()},
      // A Windows program without wine.
      {"Myedit.exe", bin_.string()},
  };
  // Points at a folder that is never created, so neither the unknown editor nor wine can be found.
  ScopedEnv noWine("PATH", (work_ / "empty").string());
  WriteScript(bin_ / "Myedit.exe", "exit 0\n");
  // Takes the execute bit away again, so the file cannot be started directly and would need wine.
  fs::permissions(bin_ / "Myedit.exe", fs::perms::owner_read | fs::perms::owner_write);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileName);
    app_.session.activeEditor = {1, "x", c.fileName, c.path, ","};
    // A failed start is reported by the missing value: no exception and, as checked at the end, no
    // message box.
    EXPECT_EQ(EditInExternalEditor(app_, EditorMode::Edit, "メモ"), std::nullopt);
    EXPECT_TRUE(EntriesOf(temp_).empty());
  }
  EXPECT_TRUE(Args().empty());
  EXPECT_TRUE(dialogs_.ShownPrompts().empty());
}

TEST_F(ExchangeTest, AWindowsEditorRunsThroughWineWithTheFileOnDriveZ) {
  // Records its arguments and, from drive Z:, the file it was handed.
  WriteScript(bin_ / "wine", "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + (work_ / "args.txt").string() +
                                 "'; done\n"
                                 "for last; do :; done\n"
                                 "cp \"$(printf '%s' \"$last\" | sed 's/^Z://; s/\\\\/\\//g')\" '" +
                                 (work_ / "seen.bin").string() + "'\n");
  ScopedEnv path("PATH", bin_.string() + ":/usr/bin:/bin");
  UseEditor("MyEdit.EXE", "/endesc,/ro /endesc", "/opt/me");
  EXPECT_EQ(EditInExternalEditor(app_, EditorMode::View, "メモ"), std::nullopt);
  Lines args = Args();
  ASSERT_EQ(args.size(), 4u);
  // The program keeps its Unix path. The file is the argument that is rewritten for drive Z.
  EXPECT_EQ(args[0], "/opt/me/MyEdit.EXE");
  EXPECT_EQ(Lines(args.begin() + 1, args.begin() + 3), (Lines{"/ro", "/endesc"}));
  EXPECT_EQ(args[3].substr(0, 3), "Z:\\");
  // Each slash must have become a backslash, not just the first one after the drive.
  EXPECT_EQ(args[3].find('/'), std::string::npos);
  EXPECT_NE(args[3].find("\\tesma2Temp閲覧.txt"), std::string::npos);
  // A Windows program reads the Windows code page.
  EXPECT_EQ(Seen(), Cp932Encode("メモ\r\n"));
  EXPECT_TRUE(EntriesOf(temp_).empty());
}

TEST_F(ExchangeTest, TextCp932CannotHoldIsRefusedBeforeAnythingStarts) {
  UseEditor("appender", ",");
  // The emoji has no CP932 code. The checks below show that the error comes before the program is
  // started and that no temporary file stays behind.
  EXPECT_THROW(EditInExternalEditor(app_, EditorMode::Edit, "絵文字😀"), TesmaError);
  EXPECT_TRUE(Args().empty());
  EXPECT_TRUE(EntriesOf(temp_).empty());
}

TEST_F(ExchangeTest, ASavedFileThatIsNoCp932IsKeptAndNamedInTheError) {
  UseEditor("badsaver", ",");
  try {
    EditInExternalEditor(app_, EditorMode::Edit, "大事なメモ");
    // Ends the test by returning, not by throwing, so the handler below does not catch it.
    FAIL() << "no error";
  } catch (const TesmaError& error) {
    // The path is taken from the arguments the editor recorded, as the error leaves no other
    // result to read it from.
    const fs::path file = Args().back();
    EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    // The file stays exactly as the editor saved it, so the user's work can still be recovered
    // from it.
    EXPECT_EQ(test::ReadBytes(file), "\xff\xff\r\n");
  }
}

TEST(EditorCommand, ProgramPathOptionWordsAndWine) {
  // The file is never created: the command is put together from the text of the path alone.
  const fs::path file = "/tmp/x/tesma2Temp訂正.txt";
  struct Case {
    ExternalEditor editor;
    EditorMode mode;
    // The path of wine, or empty when there is none. It is used for .exe programs and ignored for
    // others, as the case in "/opt/e d" shows.
    std::string wine;
    // For "/a  /b," editing gives the words "/a" and "/b", the double space adding no empty word,
    // and viewing gives none. A final slash in the path is not doubled, a folder with a space
    // stays in one piece, and a Windows folder is joined with a backslash. An empty file name
    // gives an empty command.
    EditorCommand command;
  } cases[] = {
      {{1, "", "gedit", "", "--standalone,--standalone"},
       EditorMode::Edit,
       "",
       {"gedit", {"--standalone", file.string()}}},
      {{1, "", "ed", "/usr/bin", "/a  /b,"}, EditorMode::Edit, "", {"/usr/bin/ed", {"/a", "/b", file.string()}}},
      {{1, "", "ed", "/usr/bin/", "/a  /b,"}, EditorMode::View, "", {"/usr/bin/ed", {file.string()}}},
      {{1, "", "ed", "/opt/e d", ""}, EditorMode::View, "/usr/bin/wine", {"/opt/e d/ed", {file.string()}}},
      {{1, "", "NOTEPAD.exe", "c:\\windows", ","}, EditorMode::Edit, "", {"c:\\windows\\NOTEPAD.exe", {file.string()}}},
      {{1, "", "NOTEPAD.exe", "c:\\windows", ","},
       EditorMode::Edit,
       "/usr/bin/wine",
       {"/usr/bin/wine", {"c:\\windows\\NOTEPAD.exe", "Z:\\tmp\\x\\tesma2Temp訂正.txt"}}},
      {{1, "", "", "/usr/bin", ","}, EditorMode::Edit, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor.path + " " + c.editor.fileName);
    EXPECT_EQ(EditorCommandOf(c.editor, c.mode, file, c.wine), c.command);
  }
}

class EditorListTest : public ContextTest {
 protected:
  void Executable(const fs::path& file) { WriteScript(file, "exit 0\n"); }

  test::TempFolder bin_;
};

TEST_F(EditorListTest, TheDefaultEditorIsTheFirstDesktopEditorOnPath) {
  const fs::path a = bin_ / "a";
  const fs::path b = bin_ / "b";
  fs::create_directories(a);
  fs::create_directories(b);
  // kate lies in the later folder and featherpad in the earlier one, which sets the order of the
  // editors against the order of the folders.
  Executable(b / "kate");
  Executable(a / "featherpad");
  // Not executable: passed over.
  test::WriteBytes(a / "gedit", "");
  // With both folders on the path kate wins from the second, so an editor's rank counts before its
  // folder's place. The empty entries in "::" are passed over. With an empty path the result is a
  // fixed editor without a folder.
  struct Case {
    std::string path;
    ExternalEditor expected;
  } cases[] = {
      {a.string() + ":" + b.string(), {1, "テキストエディタ", "kate", b.string(), "--block,--block"}},
      {"::" + a.string(), {1, "テキストエディタ", "featherpad", a.string(), "--standalone,--standalone"}},
      {"", {1, "テキストエディタ", "gnome-text-editor", "", "--standalone,--standalone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DefaultEditor(c.path), c.expected);
  }
}

TEST_F(EditorListTest, AFirstStartWritesTheDefaultEditorAsNumberOne) {
  Executable(bin_ / "mousepad");
  // With this one folder as the whole path, editors installed on the machine cannot influence the
  // choice.
  ScopedEnv path("PATH", bin_.Path().string());
  // There is no settings file yet, which is what makes this a first start.
  EditerSetReadCon(app_);
  const ExternalEditor expected{1, "テキストエディタ", "mousepad", bin_.Path().string(),
                                "--disable-server,--disable-server"};
  EXPECT_EQ(app_.session.activeEditor, expected);
  const fs::path file = program_ / "EditerSet.ini";
  EXPECT_EQ(ReadSetting(file, "エディタ設定", "EditerNo", ""), "1");
  EXPECT_EQ(ReadEditorList(file), std::vector<ExternalEditor>{expected});
  // The next start reads it back as it is and leaves the file alone.
  const std::string bytes = test::ReadBytes(file);
  // Cleared so that the second reading has to fill it in from the file.
  app_.session.activeEditor = {};
  EditerSetReadCon(app_);
  EXPECT_EQ(app_.session.activeEditor, expected);
  EXPECT_EQ(test::ReadBytes(file), bytes);
}

TEST_F(EditorListTest, TheActiveEditorIsReadFromItsSection) {
  const fs::path file = program_ / "EditerSet.ini";
  // The number 2 has to lead to the section [EditerSet2], so the first section differs from it in
  // each value.
  WriteTextLines(file, {"[エディタ設定]", "EditerNo=2", "[EditerSet1]", "Namae=メモ帳", "FileName=NOTEPAD.exe",
                        "Path=c:\\windows", "Option=,", "[EditerSet2]", "Namae=マイエディット", "FileName=Myedit.exe",
                        "Path=/home/u/.wine/drive_c/MyEdit", "Option=/endesc,/ro /endesc"});
  EditerSetReadCon(app_);
  EXPECT_EQ(app_.session.activeEditor,
            (ExternalEditor{2, "マイエディット", "Myedit.exe", "/home/u/.wine/drive_c/MyEdit", "/endesc,/ro /endesc"}));

  // 二 is the numeral two in kanji, a value that looks like a number to a reader but cannot be
  // parsed as an integer.
  WriteSetting(file, "エディタ設定", "EditerNo", "二");
  try {
    EditerSetReadCon(app_);
    ADD_FAILURE() << "no error";
  } catch (const TesmaError& e) {
    EXPECT_EQ(std::string(e.what()), file.string() +
                                         " [エディタ設定] EditerNo の値 '二' は整数ではありませんので、エディタを使えま"
                                         "せん。エディタの設定で選び直してください");
  }
  // The editor read successfully above must not stay active after the failure.
  EXPECT_EQ(app_.session.activeEditor, ExternalEditor{});
}

TEST_F(EditorListTest, TheListIsWrittenAsTheSettingsWindowRegistersItAndReadBackLineByLine) {
  const fs::path file = program_ / "EditerSet.ini";
  // The numbers 7 and 3 are deliberately wrong: the file has to be numbered 1 and 2 by position.
  std::vector<ExternalEditor> editors = {{7, "メモ帳", "NOTEPAD.exe", "c:\\windows", ","},
                                         {3, "マイエディット", "Myedit.exe", "/opt/my edit", "/endesc,/ro /endesc"}};
  WriteEditorList(file, editors, 2);
  EXPECT_EQ(test::ReadBytes(file), Cp932Encode("[エディタ設定]\r\nEditerNo=2\r\n"
                                               "[EditerSet1]\r\nNamae=メモ帳\r\nFileName=NOTEPAD.exe\r\n"
                                               "Path=c:\\windows\r\nOption=,\r\n"
                                               "[EditerSet2]\r\nNamae=マイエディット\r\nFileName=Myedit.exe\r\n"
                                               "Path=/opt/my edit\r\nOption=/endesc,/ro /endesc\r\n"));
  // The local list is corrected to the numbers that were written, so that it can be compared with
  // what is read back.
  editors[0].number = 1;
  editors[1].number = 2;
  EXPECT_EQ(ReadEditorList(file), editors);

  // Hand-edited: other keys ignored, keys trimmed, values taken as they stand after "=".
  WriteTextLines(file, {"[エディタ設定]", "EditerNo=1", "Namae=見出しの外", "[EditerSet12]", " Namae =エディタ ",
                        "Other=x", "Path", "Option=a=b,"});
  // The number 12 comes from the section heading. " Namae " matches once trimmed, while its value
  // keeps the space at the end. "Path" without "=" leaves the path empty, "Option=a=b," is cut at
  // the first "=", and the Namae line above the first editor section belongs to no editor.
  EXPECT_EQ(ReadEditorList(file), (std::vector<ExternalEditor>{{12, "エディタ ", "", "", "a=b,"}}));
  // A missing file counts as an empty list, not as an error.
  EXPECT_TRUE(ReadEditorList(program_ / "none.ini").empty());

  // A line break would split one value over two lines of the file. The two refusals below concern
  // a character CP932 lacks and text that would be read back as the start of another section.
  EXPECT_THROW(WriteEditorList(file, {{1, "改行\nあり", "ed", "", ","}}, 1), TesmaError);
  EXPECT_THROW(WriteEditorList(file, {{1, "😀", "ed", "", ","}}, 1), TesmaError);
  EXPECT_THROW(WriteEditorList(file, {{1, "ed", "ed", "/opt/[EditerSet3]", ","}}, 1), TesmaError);
  // The old file stays whole.
  EXPECT_EQ(ReadEditorList(file).size(), 1u);
}

class FindMyEditTest : public ::testing::Test {
 protected:
  // Creates the file together with its missing parent folders and returns the full path, in the
  // form the search is expected to give.
  fs::path Touch(const fs::path& relative) {
    fs::path file = root_.Path() / relative;
    fs::create_directories(file.parent_path());
    test::WriteBytes(file, "MZ");
    return file;
  }
  test::TempFolder root_;
  test::TempFolder outside_;
};

TEST_F(FindMyEditTest, FindsTheFileInAnyLetterCaseWithoutFollowingLinks) {
  // This match can be reached through a link alone, so finding it would show that links are
  // followed.
  fs::create_directories(outside_ / "linked");
  test::WriteBytes(outside_ / "linked" / "Myedit.exe", "MZ");
  fs::create_directory_symlink(outside_ / "linked", root_ / "link");
  // A link back to the root: a walk that followed it would go round in circles.
  fs::create_directory_symlink(root_.Path(), root_ / "loop");
  // A folder with the name that is searched for must not count as the program.
  fs::create_directories(root_ / "dir" / "Myedit.exe");
  const fs::path real = Touch(".wine/drive_c/Program Files/MyEdit/myEDIT.EXE");
  // Of the candidates only the real file qualifies, and its path comes back in the letter case it
  // has on disk.
  EXPECT_EQ(FindMyEdit(root_.Path()), real);
  // A bound on the walk gives up.
  EXPECT_EQ(FindMyEdit(root_.Path(), 3), std::nullopt);
}

TEST_F(FindMyEditTest, DepthFirstInTheOrderTheFolderLists) {
  // Both folders have to exist before the listing order is read, as that order decides which of
  // them gets the deeper file.
  fs::create_directories(root_ / "p");
  fs::create_directories(root_ / "q");
  // The folder the file system lists first holds the deeper file: a depth-first walk finds it before
  // the shallower one in the other folder.
  std::string first = fs::directory_iterator(root_.Path())->path().filename().string();
  std::string second = first == "p" ? "q" : "p";
  const fs::path deep = Touch(first + "/deeper/still/Myedit.exe");
  Touch(second + "/Myedit.exe");
  EXPECT_EQ(FindMyEdit(root_.Path()), deep);
}

TEST_F(FindMyEditTest, NothingFoundWhenThereIsNone) {
  // The two names miss by one character each: one lacks the last letter, the other has an X where
  // the dot should be and would match if the dot were treated as a wildcard.
  Touch("a/b/Myedit.ex");
  Touch("a/MyeditXexe");
  EXPECT_EQ(FindMyEdit(root_.Path()), std::nullopt);
  // A start folder that does not exist gives no result instead of throwing.
  EXPECT_EQ(FindMyEdit(root_ / "missing"), std::nullopt);
}

}  // namespace
}  // namespace tesma
