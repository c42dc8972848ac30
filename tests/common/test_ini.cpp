#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "common/ini.h"
#include "common/tesma_error.h"
#include "test_support.h"

namespace tesma {
namespace {

// "[表示設定]" and "色設定" in Shift-JIS, as another program writes them.
constexpr char kSectionSjis[] = "[\x95\x5C\x8E\xA6\x90\xDD\x92\xE8]";
constexpr char kColorKeySjis[] = "\x90\x46\x90\xDD\x92\xE8";

struct ReadCase {
  const char* section;
  const char* key;
  const char* expected;  // with the default "def"
};

TEST(ReadSetting, FollowsTheMatchingRulesOfAFileWrittenElsewhere) {
  test::TempFolder dir;
  // LF, CR LF and CR line ends mixed; names in other letter case; blanks, quotes, a long value; the
  // NEC-selected code ED40 in a comment; a second section of the same name that must not be read.
  const std::string longValue(3000, 'x');
  test::WriteBytes(dir / "other.ini", std::string("; written by hand\n") + kSectionSjis + "\r\n" + kColorKeySjis +
                                          "=\r\n"
                                          "TypeKey =  3 \r"
                                          "Quoted=\"  spaced  \"\n"
                                          "Half=\"open\n"
                                          "Kana=\x83\x65\x83\x58\x83\x67\t\n"
                                          "Long=" +
                                          longValue +
                                          "\n"
                                          "; \xED\x40\n"
                                          "[Display]\n"
                                          "Width= 640\n"
                                          "[DISPLAY]\n"
                                          "Width=999\n"
                                          "Height=480\n");
  const std::filesystem::path file = dir / "other.ini";
  const ReadCase cases[] = {
      {"表示設定", "色設定", "def"},  // present but empty: the default, as when missing
      {"表示設定", "typekey", "3"},   // key in other case, blanks around name and value
      {"表示設定", "QUOTED", "  spaced  "},
      {"表示設定", "Half", "\"open"},  // only enclosing quotes go
      {"表示設定", "Kana", "テスト"},
      {"display", "WIDTH", "640"},  // the first section of a name is the one read
      {"display", "Height", "def"},
      {"表示設定", "Width", "def"},  // keys belong to their section
      {"無い", "色設定", "def"},
      {"ｄｉｓｐｌａｙ", "Width", "def"},  // full-width letters are not folded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ReadSetting(file, c.section, c.key, "def"), c.expected);
  }
  EXPECT_EQ(ReadSetting(file, "表示設定", "Long", ""), std::string(2047, 'x'));
  EXPECT_EQ(ReadSetting(file, haset::kColorScheme), "2");
  EXPECT_EQ(ReadSetting(dir / "missing.ini", haset::kColorScheme), "2");
}

TEST(ReadSetting, ALineThatIsNoShiftJisSpoilsOnlyItself) {
  test::TempFolder dir;
  // 81 20 is a lead byte without its trail byte: that line cannot be read, the others can.
  test::WriteBytes(dir / "Haset.ini",
                   std::string("[X]\r\nbad=\x81\x20\r\n") + kSectionSjis + "\r\n" + kColorKeySjis + " = 3\r\n");
  EXPECT_EQ(ReadSetting(dir / "Haset.ini", "表示設定", "色設定", "2"), "3");
  EXPECT_EQ(ReadSetting(dir / "Haset.ini", "X", "bad", "none"), "none");
  // Writing keeps the line as it was.
  WriteSetting(dir / "Haset.ini", "表示設定", "色設定", "4");
  EXPECT_NE(test::ReadBytes(dir / "Haset.ini").find("bad=\x81\x20\r\n"), std::string::npos);
  EXPECT_EQ(ReadSetting(dir / "Haset.ini", "表示設定", "色設定", "2"), "4");
}

TEST(IniSections, AHeaderThatIsNoShiftJisEndsTheSectionBeforeIt) {
  test::TempFolder dir;
  const std::filesystem::path file = dir / "Haset.ini";
  // "[\x81\x20]" opens a section whose name cannot be read; its key must not count as one of [A].
  const std::string before = "[A]\r\none=1\r\n[\x81\x20]\r\ntwo=2\r\n";
  test::WriteBytes(file, before);
  EXPECT_EQ(ReadSetting(file, "A", "one", "d"), "1");
  EXPECT_EQ(ReadSetting(file, "A", "two", "d"), "d");

  // A key new to [A] goes into [A], and the key of the unreadable section stays as it was.
  WriteSetting(file, "A", "two", "3");
  EXPECT_EQ(test::ReadBytes(file), "[A]\r\none=1\r\ntwo=3\r\n[\x81\x20]\r\ntwo=2\r\n");
  EXPECT_EQ(ReadSetting(file, "A", "two", "d"), "3");
}

TEST(WriteSetting, ReplacesInPlaceAndKeepsEveryOtherByte) {
  test::TempFolder dir;
  const std::filesystem::path file = dir / "Haset.ini";
  const std::string before = std::string("; \xED\x40 kept as written\n") + kSectionSjis + "\n" + kColorKeySjis +
                             " = 5\n"
                             "Other=1\n"
                             "\n"
                             "[Next]\n"
                             "Key=v\n";
  test::WriteBytes(file, before);

  WriteSetting(file, haset::kColorScheme, "3");
  const std::string once = std::string("; \xED\x40 kept as written\r\n") + kSectionSjis + "\r\n" + kColorKeySjis +
                           "=3\r\n"
                           "Other=1\r\n"
                           "\r\n"
                           "[Next]\r\n"
                           "Key=v\r\n";
  EXPECT_EQ(test::ReadBytes(file), once);
  EXPECT_EQ(ReadSetting(file, haset::kColorScheme), "3");

  WriteSetting(file, "表示設定", "色設定", "4");
  std::string twice = once;
  twice.replace(twice.find("=3\r\n"), 4, "=4\r\n");
  EXPECT_EQ(test::ReadBytes(file), twice);
  WriteSetting(file, "next", "KEY", "w");
  twice.replace(twice.find("Key=v"), 5, "Key=w");
  EXPECT_EQ(test::ReadBytes(file), twice);
}

TEST(WriteSetting, AddsKeysAtTheEndOfTheirSectionAndNewSectionsAtTheEnd) {
  test::TempFolder dir;
  const std::filesystem::path file = dir / "a.ini";
  WriteSetting(file, "A", "one", "1");  // creates the file
  EXPECT_EQ(test::ReadBytes(file), "[A]\r\none=1\r\n");

  test::WriteBytes(file, "[A]\r\none=1\r\n; note\r\n\r\n\r\n[B]\r\nx=y\r\n");
  WriteSetting(file, "a", "two", "2");
  WriteSetting(file, "B", "z", "");
  WriteSetting(file, "ソート", "設定", "timeline,time1");
  EXPECT_EQ(test::ReadBytes(file),
            "[A]\r\none=1\r\ntwo=2\r\n; note\r\n\r\n\r\n[B]\r\nx=y\r\nz=\r\n"
            "[\x83\x5C\x81\x5B\x83\x67]\r\n\x90\xDD\x92\xE8=timeline,time1\r\n");
  EXPECT_EQ(ReadSetting(file, ver::kSortKeys), "timeline,time1");
  EXPECT_EQ(ReadSetting(file, "B", "z", "d"), "d");

  // A section holding no key yet takes the key right below its name.
  test::WriteBytes(file, "[Empty]\r\n\r\n[B]\r\n");
  WriteSetting(file, "Empty", "k", "v");
  EXPECT_EQ(test::ReadBytes(file), "[Empty]\r\nk=v\r\n\r\n[B]\r\n");
}

TEST(WriteSetting, GivesBackValuesTheReaderWouldOtherwiseChange) {
  test::TempFolder dir;
  const std::filesystem::path file = dir / "q.ini";
  std::string longest;
  for (int i = 0; i < 2047; ++i) longest += "字";  // the most the reader takes, counted in characters
  for (const std::string& value :
       {std::string(" leading"), std::string("trailing\t"), std::string("\"quoted\""), std::string("\""),
        std::string("a \"b\" c"), std::string("/home/u/文書"), longest, "\"" + longest.substr(6) + "\""}) {
    SCOPED_TRACE(value.substr(0, 20));
    WriteSetting(file, "S", "k", value);
    EXPECT_EQ(ReadSetting(file, "S", "k", "default"), value);
  }
}

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST(WriteSetting, AFailedWriteLeavesTheOldFileWhole) {
  test::TempFolder dir;
  const std::filesystem::path file = dir / "Haset.ini";
  const std::string old = std::string(kSectionSjis) + "\r\n" + kColorKeySjis + "=2\r\n";
  test::WriteBytes(file, old);
  auto expectRefused = [&](std::string_view section, std::string_view key, std::string_view value) {
    try {
      WriteSetting(file, section, key, value);
      ADD_FAILURE() << "written: " << value;
    } catch (const TesmaError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(file.string() + " に書き込めません", 0), 0u) << e.what();
    }
    EXPECT_EQ(test::ReadBytes(file), old);
  };
  expectRefused("表示設定", "色設定", "予定😀");     // Shift-JIS cannot hold it
  expectRefused("表示設定", "色設定", "1\r\n[x]");  // would inject a section
  expectRefused("表示設定", "新😀", "1");
  expectRefused("a]b", "k", "1");
  expectRefused("表示設定", "a=b", "1");
  expectRefused("表示設定", " [x]", "1");
  // Names the reader would never find again, and a value longer than it takes.
  expectRefused(" 表示設定", "色設定", "1");
  expectRefused("表示設定", "色設定\t", "1");
  expectRefused("表示設定", "\xC1\x81", "1");      // an overlong "A"
  expectRefused("表示設定", "\xE3\x80\x9C", "1");  // U+301C comes back as U+FF5E
  expectRefused("表\xC0\xAF", "色設定", "1");      // an overlong "/"
  expectRefused("表示設定", "色設定", "\xC0\xAF");
  expectRefused("表示設定", "色設定", std::string(2048, 'x'));
  expectRefused("表示設定", "", "1");
  {
    // The disk refuses the new file half-way: the old one stays, and no temporary file is left.
    FileSizeLimit limit(old.size() + 10);
    expectRefused("表示設定", "色設定", std::string(200, '9'));
  }
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(VerIniOf, FindsTheFileWhateverItsLetterCase) {
  test::TempFolder dir;
  EXPECT_EQ(VerIniOf(dir.Path()), dir / "Ver.ini");
  test::WriteBytes(dir / "VER.INI", "");
  EXPECT_EQ(VerIniOf(dir.Path()), dir / "VER.INI");
  test::WriteBytes(dir / "Ver.ini", "");
  EXPECT_EQ(VerIniOf(dir.Path()), dir / "Ver.ini");
  EXPECT_EQ(VerIniOf(dir / "missing"), dir / "missing" / "Ver.ini");
}

}  // namespace
}  // namespace tesma
