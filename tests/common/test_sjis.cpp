#include <gtest/gtest.h>
#include <iconv.h>

#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"
#include "test_support.h"

namespace tesma {
namespace {

std::string IconvEncode(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* ip = const_cast<char*>(utf8.data());
  char* op = out.data();
  std::size_t il = utf8.size(), ol = out.size();
  std::size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return "<error>";
  out.resize(out.size() - ol);
  return out;
}

struct EncodeCase {
  const char* text;
  const char* cp932;
  const char* backAs;  // what decoding gives back
};

TEST(Cp932, EncodesAndDecodesTheCharactersUsersType) {
  const EncodeCase cases[] = {
      {"abc", "abc", "abc"},
      {"ｱｲｳﾞ｡", "\xB1\xB2\xB3\xDE\xA1", "ｱｲｳﾞ｡"},  // half-width katakana: one byte each
      {"あ漢", "\x82\xA0\x8A\xBF", "あ漢"},
      {"〜", "\x81\x60", "～"},  // the input method's wave dash comes back full-width
      {"～", "\x81\x60", "～"},
      {"①Ⅰ㈱", "\x87\x40\x87\x54\x87\x8A", "①Ⅰ㈱"},  // NEC specials that plain Shift_JIS refuses
      {"¥", "\x5C", "\\"},
      {"−", "\x81\x7C", "－"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Cp932Encode(c.text), c.cp932);
    EXPECT_EQ(Cp932Decode(c.cp932), c.backAs);
    EXPECT_EQ(Cp932RoundTrip(c.text), c.backAs);
    EXPECT_TRUE(CanCp932Hold(c.text));
  }
}

TEST(Cp932, RefusesWhatItCannotHoldAndNamesIt) {
  for (const char* text : {"予定😀会議", "𠮷野家", "café"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(CanCp932Hold(text));
    EXPECT_THROW(Cp932Encode(text), TesmaError);
  }
  EXPECT_EQ(FirstUnmappableChar("予定😀会議"), "😀");
  try {
    Cp932Encode("予定😀");
    FAIL();
  } catch (const TesmaError& e) {
    EXPECT_NE(std::string(e.what()).find("U+1F600"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Cp932RoundTrip("a😀〜"), "a😀～");
}

TEST(Cp932, DecodeRejectsBrokenBytesWithTheirOffset) {
  EXPECT_THROW(Cp932Decode("ab\x82"), TesmaError);    // lead byte at the end
  EXPECT_THROW(Cp932Decode("\x85\x40"), TesmaError);  // undefined code
  try {
    Cp932Decode("abc\x85\x40");
    FAIL();
  } catch (const TesmaError& e) {
    EXPECT_NE(std::string(e.what()).find("3"), std::string::npos) << e.what();
  }
}

// The tables are built from iconv; this keeps them honest over every character of the BMP.
TEST(Cp932, TableAgreesWithIconvForEveryBmpCharacter) {
  int mismatches = 0;
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string s;
    AppendUtf8(s, c);
    std::string viaIconv = IconvEncode(s);
    bool held = CanCp932Hold(s);
    if (held != (viaIconv != "<error>")) ++mismatches;
    if (held && Cp932Encode(s) != viaIconv) ++mismatches;
    if (held && Cp932Length(s) != viaIconv.size()) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Cp932, LengthsCutsAndPositionsCountCp932Bytes) {
  EXPECT_EQ(Cp932Length("aあｱ漢"), 6u);
  EXPECT_EQ(Cp932Length(""), 0u);
  EXPECT_EQ(Cp932CutToBytes("あいう", 5), "あい");
  EXPECT_EQ(Cp932CutToBytes("aあ", 2), "a");
  EXPECT_EQ(Cp932CutToBytes("aあ", 3), "aあ");
  EXPECT_EQ(Cp932CutToBytes("あ", 0), "");
  EXPECT_EQ(Cp932CutToBytes("ｱｲｳ", 2), "ｱｲ");
  // Byte 0 'a', bytes 1-2 'あ', byte 3 'b'
  EXPECT_EQ(Cp932CharAt("aあb", 0), "a");
  EXPECT_EQ(Cp932CharAt("aあb", 1), "あ");
  EXPECT_EQ(Cp932CharAt("aあb", 2), "あ");
  EXPECT_EQ(Cp932CharAt("aあb", 3), "b");
  EXPECT_EQ(Cp932CharAt("aあb", 4), "");
  EXPECT_EQ(Cp932OffsetOfUtf8("aあb", 4), 3u);
}

TEST(Cp932, CompareFollowsTheCp932ByteOrder) {
  // Half-width kana (one byte, A1-DF) sort above most double-byte characters, as the bytes do.
  EXPECT_LT(Cp932Compare("A", "a"), 0);
  EXPECT_LT(Cp932Compare("あ", "ア"), 0);  // 82A0 < 8341
  EXPECT_LT(Cp932Compare("亜", "ｱ"), 0);   // 889F < B1
  EXPECT_LT(Cp932Compare("①", "亜"), 0);   // 8740 < 889F
  EXPECT_LT(Cp932Compare("漢", "😀"), 0);   // unmappable last
  EXPECT_EQ(Cp932Compare("〜", "～"), 0);  // the same bytes
  EXPECT_LT(Cp932Compare("あ", "あい"), 0);
  EXPECT_EQ(Cp932Compare("", ""), 0);
}

TEST(TextFile, ReadsEveryLineEndAndWritesCrLfAtomically) {
  test::TempFolder dir;
  test::WriteBytes(dir / "in.txt", "\x82\xA0\r\nb\nc\rd");
  EXPECT_EQ(ReadTextLines(dir / "in.txt"), (std::vector<std::string>{"あ", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));

  WriteTextLines(dir / "out.txt", {"予定", ""});
  EXPECT_EQ(test::ReadBytes(dir / "out.txt"), "\x97\x5C\x92\xE8\r\n\r\n");
}

TEST(TextFile, AFailedWriteLeavesTheOldFileWhole) {
  test::TempFolder dir;
  WriteTextLines(dir / "keep.txt", {"old"});
  // A character Shift-JIS cannot hold: nothing is written.
  EXPECT_THROW(WriteTextLines(dir / "keep.txt", {"new😀"}), TesmaError);
  EXPECT_EQ(test::ReadBytes(dir / "keep.txt"), "old\r\n");
  // A target that cannot be replaced (a folder of that name): the message names the file and no
  // temporary file is left behind.
  std::filesystem::create_directories(dir / "x.ini" / "inside");
  try {
    WriteTextLines(dir / "x.ini", {"a"});
    FAIL();
  } catch (const TesmaError& e) {
    EXPECT_NE(std::string(e.what()).find("x.ini に書き込めません"), std::string::npos) << e.what();
  }
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 2);
}

}  // namespace
}  // namespace tesma
