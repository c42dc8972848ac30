// The files users edit with a desktop editor: the bytes decide between UTF-8 and Shift-JIS, and a file
// the program rewrites keeps what it was.

#include <gtest/gtest.h>

#include <optional>

#include "common/editor_text.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"
#include "test_support.h"

namespace tesma {
namespace {

// Used as UTF-8 and through Cp932Encode, so both encodings are tried on the same characters.
const std::string kJapanese = "結婚記念日";

// One input with the encoding expected for it and either the decoded text or the exact message.
// The encoding is expected even where decoding fails.
struct DecodeCase {
  const char* what;
  std::string bytes;
  EditorEncoding encoding;
  std::string text;  // empty with error set: the decode throws
  std::string error;
};

TEST(EditorText, TheBytesDecideTheEncoding) {
  // A byte order mark decides first, then bytes beyond ASCII that are valid UTF-8; the rest, with
  // ASCII alone and the empty file, is Shift-JIS. After a mark there is no way back: 0x82 0xA0
  // would be a Shift-JIS character, but is reported as broken UTF-8. Messages count lines from 1
  // and name the encoding that was chosen.
  const DecodeCase cases[] = {
      // UTF-8 Japanese also decodes as valid Shift-JIS ("邨仙ｩ夊ｨ伜ｿｵ譌･"): UTF-8 wins.
      {"UTF-8 Japanese", "0319=" + kJapanese + "\n", EditorEncoding::Utf8, "0319=" + kJapanese + "\n", {}},
      {"Shift-JIS Japanese",
       Cp932Encode("0319=" + kJapanese + "\r\n"),
       EditorEncoding::ShiftJis,
       "0319=" + kJapanese + "\r\n",
       {}},
      {"ASCII alone", "[2005]\r\n0319=x\r\n", EditorEncoding::ShiftJis, "[2005]\r\n0319=x\r\n", {}},
      {"empty", "", EditorEncoding::ShiftJis, "", {}},
      {"a byte order mark, dropped",
       "\xEF\xBB\xBF"
       "abc\n",
       EditorEncoding::Utf8WithBom,
       "abc\n",
       {}},
      // The form the program's files give back: the editor's 〜 (U+301C) becomes ～.
      {"UTF-8 in its Shift-JIS form",
       "9\xE3\x80\x9C"
       "5\n",
       EditorEncoding::Utf8,
       "9～5\n",
       {}},
      {"Shift-JIS half-width katakana", Cp932Encode("ｶﾅ"), EditorEncoding::ShiftJis, "ｶﾅ", {}},
      {"a byte order mark before bytes that are no UTF-8",
       "\xEF\xBB\xBF"
       "a\n\x82\xA0\n",
       EditorEncoding::Utf8WithBom,
       {},
       "2行目に UTF-8 として読めない文字があります"},
      {"neither encoding",
       "ok\r\nok\r\n\x80\r\n",
       EditorEncoding::ShiftJis,
       {},
       "3行目に Shift-JIS として読めない文字があります"},
      {"UTF-8 with a character Shift-JIS cannot hold",
       "a\nb\xF0\x9F\x99\x82\n",
       EditorEncoding::Utf8,
       {},
       "2行目の「\xF0\x9F\x99\x82」は Shift-JIS にない文字のため、使えません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Checked for the failing cases as well: choosing the encoding must not raise an error, only
    // decoding may.
    EXPECT_EQ(EditorEncodingOf(c.bytes), c.encoding);
    if (c.error.empty()) {
      EditorText decoded = DecodeEditorText(c.bytes);
      EXPECT_EQ(decoded.text, c.text);
      EXPECT_EQ(decoded.encoding, c.encoding);
    } else {
      try {
        DecodeEditorText(c.bytes);
        ADD_FAILURE() << "no error";
      } catch (const TesmaError& e) {
        EXPECT_EQ(std::string(e.what()), c.error);
      }
    }
  }
}

// The bytes of a file before and after the same two lines are written over it.
struct RewriteCase {
  const char* what;
  std::optional<std::string> before;  // nullopt: no file yet
  std::string after;
};

TEST(EditorText, ARewrittenFileKeepsItsEncodingAndANewOneIsUtf8) {
  test::TempFolder folder;
  const std::vector<std::string> lines = {"[共通]", "0101=元日"};
  // Shift-JIS files are written with \r\n, UTF-8 ones with \n, and a byte order mark is put back.
  // ASCII alone is the special case: it is detected as Shift-JIS when read, but rewritten as
  // UTF-8, because nothing in it ties the file to the older encoding.
  const RewriteCase cases[] = {
      {"a new file", std::nullopt, "[共通]\n0101=元日\n"},
      {"a Shift-JIS file", Cp932Encode("メモ\r\n"), Cp932Encode("[共通]\r\n0101=元日\r\n")},
      {"a UTF-8 file", "メモ\n", "[共通]\n0101=元日\n"},
      {"a UTF-8 file with a byte order mark",
       "\xEF\xBB\xBF"
       "x\n",
       "\xEF\xBB\xBF[共通]\n0101=元日\n"},
      {"a file of ASCII alone", "x\r\n", "[共通]\n0101=元日\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = folder.Path() / "mycalender.txt";
    // The cases share one file name, so the file of the case before must go first, or the next
    // would not start from the state it describes.
    std::filesystem::remove(file);
    if (c.before) WriteFileAtomic(file, *c.before);
    WriteEditorTextLines(file, lines);
    EXPECT_EQ(ReadFileBytes(file), c.after);
    EXPECT_EQ(ReadEditorTextLines(file), lines);
  }
}

TEST(EditorText, AShiftJisWriteOfACharacterItCannotHoldLeavesTheFileWhole) {
  test::TempFolder folder;
  const auto file = folder.Path() / "tango.txt";
  WriteFileAtomic(file, Cp932Encode("単語\r\n"));
  // The old file is Shift-JIS, so the new text has to be encoded that way, and this character has
  // no such form. The error must come before the file is replaced.
  EXPECT_THROW(WriteEditorTextLines(file, {"\xF0\x9F\x99\x82"}), TesmaError);
  EXPECT_EQ(ReadFileBytes(file), Cp932Encode("単語\r\n"));
  // A file the reader cannot read names itself.
  WriteFileAtomic(file, "\x80");
  try {
    ReadEditorTextLines(file);
    ADD_FAILURE() << "no error";
  } catch (const TesmaError& e) {
    // DecodeEditorText knows only bytes and reports the line; the file reader puts the path in
    // front of that message.
    EXPECT_EQ(std::string(e.what()), file.string() + ": 1行目に Shift-JIS として読めない文字があります");
  }
}

}  // namespace
}  // namespace tesma
