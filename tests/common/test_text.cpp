/*
 * Checks the text helpers: comma lists, replacing, cutting, padding, trimming, and reading numbers
 * from text or variant values. Lengths and positions count characters in some helpers and CP932
 * bytes in others, where あ takes two bytes and half-width ｱ one. NumberOf picks the digits out of
 * a text while ToInt accepts only a whole number with blanks around it, and both throw TesmaError
 * for what they cannot read.
 */
#include <gtest/gtest.h>

#include "common/tesma_error.h"
#include "common/text.h"

namespace tesma {
namespace {

// Takes a plain function pointer, so only lambdas without captures fit. Exceptions of other types
// pass through and fail the test.
std::string ErrorText(void (*f)()) {
  try {
    f();
  } catch (const TesmaError& e) {
    return e.what();
  }
  return "<no error>";
}

TEST(CommaList, ItemsAreNumberedFromOneAndNeverTrimmed) {
  struct Case {
    const char* list;
    int n;
    const char* item;
  };
  // A number outside the list gives an empty text, just as an empty item does: item 2 of "a," and
  // item 3 of "a,b" look the same, and only FieldCount tells them apart.
  const Case cases[] = {
      {"a,b", 2, "b"}, {"a,", 2, ""}, {"a", 1, "a"},       {"a,b", 3, ""},  {"a,b", 0, ""},           {"a,b", -1, ""},
      {"", 1, ""},     {"", 0, ""},   {" a , b", 2, " b"}, {",,x", 3, "x"}, {"予定,会議", 2, "会議"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " #" + std::to_string(c.n));
    EXPECT_EQ(FieldOf(c.list, c.n), c.item);
  }
}

TEST(CommaList, CountIsCommasPlusOneUnlessBlank) {
  struct Case {
    const char* list;
    int count;
  };
  // Blank is judged on the whole text: three spaces hold no item, but " , " has a comma and so
  // counts two.
  const Case cases[] = {{"", 0}, {"   ", 0}, {"\t\u3000 ", 0}, {" , ", 2}, {",", 2}, {"a,,b", 3}, {"a", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(FieldCount(c.list), c.count);
  }
}

TEST(CommaList, IndexOfFindsTheFirstExactItem) {
  EXPECT_EQ(FieldIndexOf("b", "a,b,b"), 2);
  // 0 means not found, which cannot clash with a position, as items are numbered from 1.
  EXPECT_EQ(FieldIndexOf("B", "a,b"), 0);  // case matters
  EXPECT_EQ(FieldIndexOf("", "a,,b"), 2);
  EXPECT_EQ(FieldIndexOf("", ""), 0);  // an empty list has no items, not one empty one
  EXPECT_EQ(FieldIndexOf("a", "ab,a"), 2);
  EXPECT_EQ(FieldIndexOf("会議", "予定,会議"), 2);
}

TEST(Text, ReplaceAllScansLeftToRightWithoutOverlap) {
  // The first two letters become b and the scan goes on at the third, which finds no pair and
  // stays.
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAll("a.b.c", ".", ""), "abc");
  // An empty search text matches nowhere, so the text comes back unchanged.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("Abc", "a", "x"), "Abc");
  EXPECT_EQ(ReplaceAll("予定\r\n予定", "\r\n", " "), "予定 予定");
  EXPECT_EQ(ReplaceAll("aa", "a", "aa"), "aaaa");  // the replacement is not scanned again
}

TEST(Text, ByteLimitsCountCp932BytesOnWholeCharacters) {
  // あい takes four bytes and う needs the fifth and sixth, so a limit of 5 ends after い.
  EXPECT_EQ(CutToBytes("あいう", 5), "あい");
  EXPECT_EQ(CutToBytes("aあ", 2), "a");
  EXPECT_EQ(CutToBytes("ｱｲｳ", 2), "ｱｲ");  // half-width katakana are one byte each
  EXPECT_EQ(CutToBytes("abc", 0), "");
  EXPECT_EQ(CutToBytes("abc", -1), "");
  EXPECT_EQ(CutToBytes("", 3), "");

  EXPECT_EQ(RightChars("abcあ", 3), "cあ");
  EXPECT_EQ(RightChars("あいう", 3), "う");  // the character cut by the limit is left out
  EXPECT_EQ(RightChars("ab", 5), "ab");
  EXPECT_EQ(RightChars("ab", 0), "");
}

TEST(Text, CharCopyCountsCharactersOrTakesABytePosition) {
  struct Case {
    const char* text;
    int from, count;
    const char* result;
  };
  // With a count above 0, from is a character number starting at 1. With a count of 0 it is a
  // CP932 byte position starting at 1, and the copy runs to the end. So 4 in "aあb" lies past the
  // last character, but as a byte it is b. A negative count gives nothing.
  const Case cases[] = {
      {"aあb", 2, 1, "あ"},   {"aあb", 2, 5, "あb"}, {"aあb", 4, 1, ""},
      {"aあb", 1, 3, "aあb"}, {"aあb", 2, 0, "あb"},  // from is byte 2, where あ begins
      {"aあb", 4, 0, "b"},                            // byte 4: after the two bytes of あ
      {"aあb", 3, 0, "あb"},                          // the second byte of あ keeps the character whole
      {"aあb", 5, 0, ""},     {"aあb", 2, -1, ""},   {"ｱｲｳ", 2, 0, "ｲｳ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.from) + "," + std::to_string(c.count));
    EXPECT_EQ(CharCopy(c.text, c.from, c.count), c.result);
  }
  EXPECT_EQ(CharCount("aあｱ😀"), 4);
}

TEST(Text, PadNumberRightAlignsAndKeepsTheLastDigits) {
  EXPECT_EQ(PadNumber(5, "0", 2), "05");
  EXPECT_EQ(PadNumber(5, " ", 2), " 5");
  EXPECT_EQ(PadNumber(123, "0", 2), "23");
  EXPECT_EQ(PadNumber(20120105, "0", 8), "20120105");
  EXPECT_EQ(PadNumber(930, "0", 4), "0930");
  EXPECT_EQ(RepeatText("ab", 3), "ababab");
  EXPECT_EQ(RepeatText("ab", 0), "");
  EXPECT_EQ(RepeatText("ab", -2), "");
}

TEST(Text, IsAllDigitsTakesOnlyAsciiDigits) {
  // The empty text passes, as it has no character that fails; a caller that needs a number must
  // check for it separately.
  EXPECT_TRUE(IsAllDigits(""));
  EXPECT_TRUE(IsAllDigits("0123456789"));
  EXPECT_FALSE(IsAllDigits("１２"));
  EXPECT_FALSE(IsAllDigits("-1"));
  EXPECT_FALSE(IsAllDigits("1 "));
}

TEST(NumberOf, KeepsAsciiDigitsAndMinusInOrder) {
  struct Case {
    const char* text;
    std::int32_t number;
  };
  // Everything but ASCII digits and minus is dropped and the rest read as one number: "9時30分"
  // leaves 930, and "1月１2日" leaves 12 because the full-width １ goes too. When nothing is left the
  // result is 0.
  const Case cases[] = {
      {"１２", 0},
      {"a1b2", 12},
      {"-5", -5},
      {"", 0},
      {"abc", 0},
      {"9時30分", 930},
      {"1月１2日", 12},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"00012", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberOf(c.text), c.number);
  }
}

TEST(NumberOf, KeptTextThatIsNoWholeNumberThrowsAReadableError) {
  // A minus is kept where it stands, so "1-2" stays "1-2" and is no number. 2147483648 and
  // -2147483649 lie one beyond the 32-bit range on either side.
  for (const char* text : {"1-2", "-", "--5", "5-", "2147483648", "-2147483649", "99999999999999999999999"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(NumberOf(text), TesmaError);
  }
  EXPECT_EQ(ErrorText([] { NumberOf("1-2"); }), "'1-2' は整数ではありません");
  EXPECT_NE(ErrorText([] { NumberOf("2147483648"); }).find("'2147483648'"), std::string::npos);
}

TEST(ToInt, ReadsWholeNumbersWithBlanksAround) {
  EXPECT_EQ(ToInt("12"), 12);
  EXPECT_EQ(ToInt(" 12\t"), 12);
  EXPECT_EQ(ToInt("\u300012\u3000"), 12);
  EXPECT_EQ(ToInt("-3"), -3);
  EXPECT_EQ(ToInt("+3"), 3);
  // Nothing inside the text is dropped here, so "12a" throws, and so does the empty text, for
  // which NumberOf gives 0.
  for (const char* text : {"", "  ", "1 2", "12a", "１２", "1.5", "-", "3000000000"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ToInt(text), TesmaError);
  }
  EXPECT_EQ(ErrorText([] { ToInt("abc"); }), "'abc' は整数ではありません");
}

TEST(Variant, NullGivesTheDefaultAndZeroOrEmptyDoNot) {
  EXPECT_EQ(VariantText(Value(), "なし"), "なし");
  EXPECT_EQ(VariantText(Value(""), "なし"), "");
  EXPECT_EQ(VariantText(Value(0), "なし"), "0");
  EXPECT_EQ(VariantText(Value(20120105), ""), "20120105");
  EXPECT_EQ(VariantText(Value(1.5), ""), "1.5");
  EXPECT_EQ(VariantText(Value("会議"), ""), "会議");

  EXPECT_EQ(VariantInt(Value(), 7), 7);
  EXPECT_EQ(VariantInt(Value(0), 7), 0);
  // Above the 32-bit range, so the value must pass through as 64 bits.
  EXPECT_EQ(VariantInt(Value(std::int64_t{5000000000}), 0), 5000000000);
  EXPECT_EQ(VariantInt(Value(" 930 "), 0), 930);
  EXPECT_EQ(VariantInt(Value(2.5), 0), 2);  // half to even
  EXPECT_EQ(VariantInt(Value(3.5), 0), 4);
  // The default stands in for null only; text that is no number throws instead of falling back to
  // it.
  EXPECT_THROW(VariantInt(Value("abc"), 0), TesmaError);
}

TEST(Text, TrimTakesAsciiBlanksTabsAndTheFullWidthSpace) {
  EXPECT_EQ(Trim(" \t\u3000予定 会議\u3000 "), "予定 会議");
  EXPECT_EQ(Trim("\u3000"), "");
  EXPECT_EQ(Trim(""), "");
  EXPECT_EQ(Trim("a"), "a");
  EXPECT_EQ(Trim("\r\na\r\n"), "\r\na\r\n");  // line ends are not blanks
}

}  // namespace
}  // namespace tesma
