/*
 * Drives Speech against a recorder and against a log file, and compares the lines left behind with
 * what each call should send. STOP and PRIMARY come from the primary path; PAUSE, SECOND and CHAR
 * come from the second reader. Whether the second reader takes part is settled at the start, and a
 * failing pause can switch it off afterwards. The settings tests cover the way from Haset.ini to
 * the chosen output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_file.h"
#include "speech/log_output.h"
#include "speech/recording_output.h"
#include "speech/speech.h"
#include "test_support.h"

namespace tesma {
namespace {

using Lines = std::vector<std::string>;

// One operation with the lines expected when the second reader is active and when it is not. The
// call is a plain function pointer, so its lambda can capture nothing.
struct OperationCase {
  const char* name;
  void (*call)(Speech&);
  Lines withSecond;
  Lines withoutSecond;
};

TEST(Speech, EachOperationReachesThePathsItNames) {
  const OperationCase cases[] = {
      {"VoiceSpeak",
       [](Speech& s) { s.VoiceSpeak("5月20日 火曜日"); },
       {"PRIMARY\t5月20日 火曜日", "SECOND\t5月20日 火曜日"},
       {"PRIMARY\t5月20日 火曜日"}},
      {"VoiceSpeak empty", [](Speech& s) { s.VoiceSpeak(""); }, {"PRIMARY\t", "SECOND\t"}, {"PRIMARY\t"}},
      {"VoiceStop", [](Speech& s) { s.VoiceStop(); }, {"STOP", "PAUSE"}, {"STOP"}},
      {"SecondReaderSpeak", [](Speech& s) { s.SecondReaderSpeak("OKの　確認"); }, {"SECOND\tOKの　確認"}, {}},
      {"SecondReaderSpeakChar", [](Speech& s) { s.SecondReaderSpeakChar("漢"); }, {"CHAR\t漢"}, {}},
      {"SecondReaderSpeakChar empty", [](Speech& s) { s.SecondReaderSpeakChar(""); }, {"CHAR\t"}, {}},
      {"SecondReaderPause", [](Speech& s) { s.SecondReaderPause(); }, {"PAUSE"}, {}},
      {"ListSpeak", [](Speech& s) { s.ListSpeak("会議"); }, {"PAUSE", "SECOND\t会議"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool second : {true, false}) {
      // A new pair for each run, so no line or switched-off reader carries over from the one
      // before.
      auto [speech, recorder] = MakeRecordingSpeech(second);
      EXPECT_EQ(speech->SecondReaderActive(), second);
      c.call(*speech);
      EXPECT_EQ(recorder->Lines(), second ? c.withSecond : c.withoutSecond) << "second active: " << second;
    }
  }
}

TEST(Speech, SecondReaderNotRunningAtStartStaysSilentWhenItStartsLater) {
  auto [speech, recorder] = MakeRecordingSpeech(false);
  // The reader was looked for while it was not running. Its appearing now must not bring in any
  // SECOND, CHAR or PAUSE line.
  recorder->SetSecondRunning(true);
  speech->VoiceSpeak("予定");
  speech->VoiceStop();
  speech->ListSpeak("項目");
  speech->SecondReaderSpeakChar("あ");
  EXPECT_FALSE(speech->SecondReaderActive());
  EXPECT_EQ(recorder->Lines(), (Lines{"PRIMARY\t予定", "STOP"}));
}

TEST(Speech, FailingPauseSwitchesTheSecondReaderOffForTheRun) {
  auto [speech, recorder] = MakeRecordingSpeech(true);
  recorder->SetPauseFails(true);
  // The failed pause is itself recorded, after STOP, and it is what switches the reader off.
  speech->VoiceStop();
  EXPECT_FALSE(speech->SecondReaderActive());
  // Pausing would work again from here, yet ListSpeak still leaves no line, because the reader is
  // not tried a second time.
  recorder->SetPauseFails(false);
  speech->VoiceSpeak("予定");
  speech->ListSpeak("項目");
  EXPECT_EQ(recorder->Lines(), (Lines{"STOP", "PAUSE", "PRIMARY\t予定"}));
}

TEST(Speech, WithoutASecondReaderOnlyThePrimaryPathSpeaks) {
  auto recorder = std::make_shared<SpeechRecorder>();
  // A null second output is allowed: calls meant for it are dropped, and the primary path works as
  // usual.
  Speech speech(std::make_unique<LineOutput>(recorder, SpeechPath::Primary), nullptr);
  speech.VoiceInit();
  speech.VoiceSpeak("予定");
  speech.VoiceStop();
  speech.SecondReaderSpeakChar("あ");
  EXPECT_FALSE(speech.SecondReaderActive());
  EXPECT_EQ(recorder->Lines(), (Lines{"PRIMARY\t予定", "STOP"}));
}

TEST(SpeechLog, LineBreaksInsideATextBecomeBackslashN) {
  // The pair \r\n is one break and gives a single \n mark, which keeps each call on one line of
  // the log.
  EXPECT_EQ(SpeakLine(SpeechPath::Primary, "データ 仕事 がエラーです。\r\nno such table"),
            "PRIMARY\tデータ 仕事 がエラーです。\\nno such table");
  // A lone \n, a lone \r and a closing \r\n each count once, so this text has three marks.
  EXPECT_EQ(SpeakLine(SpeechPath::Second, "一\n二\r三\r\n"), "SECOND\t一\\n二\\n三\\n");
  EXPECT_EQ(SpeakCharLine("\n"), "CHAR\t\\n");
}

// Puts the lines under the one section the settings are read from, so a case names just its keys.
void WriteHaset(const std::filesystem::path& file, const Lines& lines) {
  Lines all{"[音声設定]"};
  all.insert(all.end(), lines.begin(), lines.end());
  WriteTextLines(file, all);
}

TEST(SpeechLog, LogBackendAppendsEveryCallAsItHappens) {
  test::TempFolder folder;
  WriteHaset(folder / "Haset.ini", {"出力=log", "ログ=speech.log"});
  // A line from an earlier run, which opening the log must keep and write after.
  test::WriteBytes(folder / "speech.log", "PRIMARY\t前の実行\n");
  auto speech = MakeSpeech(folder / "Haset.ini");
  speech->VoiceInit();
  ASSERT_TRUE(speech->SecondReaderActive());
  speech->VoiceStop();
  speech->VoiceSpeak("確認 保存しますか\r\nはい ボタン");
  // Read while the speech is still alive: nothing waits for a close.
  EXPECT_EQ(SplitLines(test::ReadBytes(folder / "speech.log")),
            (Lines{"PRIMARY\t前の実行", "STOP", "PAUSE", "PRIMARY\t確認 保存しますか\\nはい ボタン",
                   "SECOND\t確認 保存しますか\\nはい ボタン"}));
  speech->SecondReaderSpeakChar("あ");
  speech->ListSpeak("項目");
  EXPECT_EQ(SplitLines(test::ReadBytes(folder / "speech.log")).back(), "SECOND\t項目");
  // Five lines stood there before; the character adds one, and ListSpeak adds two, its PAUSE and
  // its text.
  EXPECT_EQ(SplitLines(test::ReadBytes(folder / "speech.log")).size(), 8u);
}

TEST(SpeechLog, ANewLogIsReadableByTheUserAlone) {
  test::TempFolder folder;
  OpenSpeechLogFile(folder / "new.log")->Append("PRIMARY\t予定 歯医者");
  // Compared exactly, so a single right for group or others would fail. The log holds the user's
  // own entries as they were spoken.
  EXPECT_EQ(std::filesystem::status(folder / "new.log").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(test::ReadBytes(folder / "new.log"), "PRIMARY\t予定 歯医者\n");
}

TEST(SpeechSettings, ReadFromHasetIni) {
  test::TempFolder folder;
  struct Case {
    Lines lines;
    SpeechSettings::Output output;
    std::filesystem::path log;
    bool second;
    // Has a default, so only the cases about this setting need to name it.
    SpeechSettings::ScreenReader screenReader = SpeechSettings::ScreenReader::FollowDesktop;
  };
  // LOG shows that the case of the output name does not matter, and an unknown name such as espeak
  // falls back to Speechd. An absolute log path is kept, while a relative one starts from the
  // folder of the ini file. For the screen reader setting only する and しない count; はい leaves it at
  // FollowDesktop.
  const Case cases[] = {
      {{}, SpeechSettings::Output::Speechd, {}, true},
      {{"出力=speechd", "副読み上げ=しない"}, SpeechSettings::Output::Speechd, {}, false},
      {{"出力=LOG", "ログ=/var/tmp/tesma-speech.log"}, SpeechSettings::Output::Log, "/var/tmp/tesma-speech.log", true},
      {{"出力=log", "ログ=logs/speech.log", "副読み上げ=する"},
       SpeechSettings::Output::Log,
       folder / "logs/speech.log",
       true},
      {{"出力=なし"}, SpeechSettings::Output::None, {}, true},
      {{"出力=espeak"}, SpeechSettings::Output::Speechd, {}, true},
      {{"スクリーンリーダー併用=する"}, SpeechSettings::Output::Speechd, {}, true, SpeechSettings::ScreenReader::On},
      {{"スクリーンリーダー併用=しない"}, SpeechSettings::Output::Speechd, {}, true, SpeechSettings::ScreenReader::Off},
      {{"スクリーンリーダー併用=はい"}, SpeechSettings::Output::Speechd, {}, true},
  };
  for (const auto& c : cases) {
    // front() on an empty vector is undefined, so the case without lines gets a name of its own.
    SCOPED_TRACE(c.lines.empty() ? std::string("(none)") : c.lines.front());
    WriteHaset(folder / "Haset.ini", c.lines);
    SpeechSettings s = ReadSpeechSettings(folder / "Haset.ini");
    EXPECT_EQ(s.output, c.output);
    EXPECT_EQ(s.logFile, c.log);
    EXPECT_EQ(s.secondReader, c.second);
    EXPECT_EQ(s.screenReader, c.screenReader);
  }
  // A missing file is no error and gives the default output.
  EXPECT_EQ(ReadSpeechSettings(folder / "missing.ini").output, SpeechSettings::Output::Speechd);
}

TEST(SpeechSettings, NoOutputMeansASilentProgramWithoutSecondReader) {
  SpeechSettings none;
  none.output = SpeechSettings::Output::None;
  auto speech = MakeSpeech(none);
  speech->VoiceInit();
  // With no output the call has nowhere to go and must simply return.
  speech->VoiceSpeak("予定");
  EXPECT_FALSE(speech->SecondReaderActive());
  // A log without a file name is as good as none.
  SpeechSettings noFile;
  noFile.output = SpeechSettings::Output::Log;
  auto quiet = MakeSpeech(noFile);
  quiet->VoiceInit();
  EXPECT_FALSE(quiet->SecondReaderActive());
}

}  // namespace
}  // namespace tesma
