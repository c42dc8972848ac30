#include <gtest/gtest.h>

#include "speech/speechd_text.h"

namespace tesma {
namespace {

TEST(SpeechdText, AccessKeysBracketsAndWaveDashesAreSaidAsTheUserExpects) {
  struct Case {
    const char* given;
    const char* sent;
  } cases[] = {
      {"ファイル(F)", "ファイル F"},
      {"データの新規作成(&N)", "データの新規作成 N"},
      {"表示(V) メニュー", "表示 V メニュー"},
      {"全角（Ａ）", "全角 Ａ "},  // a full-width letter is no access key
      {"分類1(仕事)", "分類1 仕事 "},
      {"9時～10時", "9時から10時"},
      {"9時〜10時", "9時から10時"},
      {"a~b", "aからb"},
      {"(", " "},
      {"(V", " V"},
      {"ﾁｪｯｸ ﾅｼ ｳｴﾊｼ", "ﾁｪｯｸ ﾅｼ ｳｴﾊｼ"},  // the server's NFKC makes these ordinary katakana
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(SpeechdText(c.given), c.sent);
  }
}

}  // namespace
}  // namespace tesma
