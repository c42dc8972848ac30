// Through a private speech-dispatcher whose only output module appends every text it is asked to speak
// to a file: what the backend sends is read back from there.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/text_file.h"
#include "speech/speech.h"
#include "speech/speechd_output.h"
#include "speech/speechd_text.h"
#include "test_support.h"

namespace tesma {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using SteadyClock = std::chrono::steady_clock;

// The server folds every text to NFKC before the module sees it.
std::string Spoken(const std::string& text) {
  // A line in the module's log is ja, a tab and the text. The folding turns ５月 into 5月 and a
  // full-width blank into a plain one, so the text as sent would not match.
  return "ja\t" + QString::fromUtf8(text).normalized(QString::NormalizationForm_KC).toStdString();
}

// Calls done about every 10 ms until it holds or the limit has passed. Some callers speak inside
// done, so it may run many times.
bool Poll(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
  auto end = SteadyClock::now() + limit;
  while (SteadyClock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // A last look, for a condition that came true during the final sleep.
  return done();
}

// Keeps the variable as it was for the tests after this one.
class ScopedAddress {
 public:
  explicit ScopedAddress(const std::string& address) {
    // Copied at once, because setenv may make the pointer from getenv invalid.
    if (const char* old = std::getenv("SPEECHD_ADDRESS")) old_ = old;
    setenv("SPEECHD_ADDRESS", address.c_str(), 1);
  }
  ~ScopedAddress() {
    if (old_) {
      setenv("SPEECHD_ADDRESS", old_->c_str(), 1);
    } else {
      // The variable did not exist before, which is not the same as being empty.
      unsetenv("SPEECHD_ADDRESS");
    }
  }

 private:
  std::optional<std::string> old_;
};

bool ProcessGone(pid_t pid) {
  // Signal 0 delivers nothing and only tests whether the process can be reached.
  if (kill(pid, 0) != 0) return true;
  // A zombie nobody reaps still answers kill(pid, 0).
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidText, name, state;
  // The state is the third word as long as the process name, the second, has no blank in it.
  stat >> pidText >> name >> state;
  return state == "Z";
}

// Gives each test a server of its own. A script starts it and prints NAME=value lines, from which
// the fixture takes the address, the log file and the process id.
class PrivateSpeechServer : public ::testing::Test {
 protected:
  void SetUp() override {
    Start();
    // Must be set before OpenSpeech, since the client library finds its server through this
    // variable.
    address_.emplace(assignments_["SPEECHD_ADDRESS"]);
  }

  // Also after a failed assertion: the server this test started is stopped by its process id.
  void TearDown() override {
    // The client goes before its server, and the old address comes back last, when nothing here
    // uses it any more.
    speech_.reset();
    Stop();
    address_.reset();
  }

  void Start() {
    std::string command =
        "'" + test::Shared("speechd/speechd-test.sh").string() + "' start '" + run_.Path().string() + "'";
    std::FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string printed;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) printed += buffer;
    // pclose waits for the script to end and returns its status, while the server must go on
    // running.
    int status = pclose(out);
    ASSERT_EQ(status, 0) << command << "\n" << printed;
    for (const std::string& line : SplitLines(printed)) {
      // Splits at the first = only, so a value may contain more of them; a line without one is
      // skipped.
      auto eq = line.find('=');
      if (eq != std::string::npos) assignments_[line.substr(0, eq)] = line.substr(eq + 1);
    }
    ASSERT_FALSE(assignments_["SPEECHD_ADDRESS"].empty()) << printed;
    ASSERT_FALSE(assignments_["SPEECHD_TEST_LOG"].empty()) << printed;
    pid_ = std::stoi(assignments_["SPEECHD_PID"]);
    ASSERT_GT(pid_, 0);
  }

  void Stop() {
    // kill with 0 would signal this process's whole group, so 0 has to mean that no server runs.
    // It also lets TearDown call Stop after a test has done so.
    if (pid_ <= 0) return;
    // A process held by SIGSTOP does not act on SIGTERM until it continues, and a test may have
    // failed while it was held.
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    if (!Poll([&] { return ProcessGone(pid_); }, 5000ms)) {
      kill(pid_, SIGKILL);
      Poll([&] { return ProcessGone(pid_); }, 2000ms);
    }
    pid_ = 0;
  }

  Lines Log() const { return SplitLines(test::ReadBytes(assignments_.at("SPEECHD_TEST_LOG"))); }
  // Compares whole lines, so 副 does not match 副読み.
  bool LogHas(const std::string& line) const {
    for (const auto& l : Log()) {
      if (l == line) return true;
    }
    return false;
  }

  // The Speech belongs to the fixture; the reference holds until the next OpenSpeech or TearDown.
  Speech& OpenSpeech(bool withSecond) {
    SpeechdPaths paths = OpenSpeechd(withSecond);
    speech_ = std::make_unique<Speech>(std::move(paths.primary), std::move(paths.second));
    speech_->VoiceInit();
    return *speech_;
  }

  test::TempFolder run_;
  std::map<std::string, std::string> assignments_;
  std::optional<ScopedAddress> address_;
  pid_t pid_ = 0;
  std::unique_ptr<Speech> speech_;
};

TEST_F(PrivateSpeechServer, JapaneseOnThePrimaryPathAndACharacterOnTheSecond) {
  EXPECT_FALSE(SpeechdAutospawnWanted());
  Speech& speech = OpenSpeech(true);
  ASSERT_TRUE(speech.SecondReaderActive());

  const std::string text = "件名：会議　５月２０日 火曜日";
  speech.VoiceSpeak(text);
  ASSERT_TRUE(Poll([&] { return LogHas(Spoken(text)); })) << ::testing::PrintToString(Log());
  // Both paths reach one server: the text VoiceSpeak gives both must be heard once, not twice.
  std::this_thread::sleep_for(300ms);

  Lines expected{Spoken(text)};
  // Each pair is the character sent and the text heard: the half-width ｱ arrives as ア, and a blank
  // as the word スペース.
  const std::pair<const char*, const char*> characters[] = {{"あ", "あ"}, {"ｱ", "ア"}, {" ", "スペース"}, {"漢", "漢"}};
  for (const auto& [character, heard] : characters) {
    speech.SecondReaderSpeakChar(character);
    expected.push_back(std::string("ja\t") + heard);
    // Waiting after each one keeps the next from cutting it off. A character heard twice fails as
    // well, because the size then passes the expected one.
    ASSERT_TRUE(Poll([&] { return Log().size() == expected.size(); })) << character;
  }
  speech.SecondReaderSpeak("OKの　確認");
  expected.push_back(Spoken("OKの　確認"));
  ASSERT_TRUE(Poll([&] { return Log().size() == expected.size(); }));
  EXPECT_EQ(Log(), expected);
}

TEST_F(PrivateSpeechServer, TheCaretsEdgeWordIsHeardBeforeItsCharacter) {
  Speech& speech = OpenSpeech(true);
  ASSERT_TRUE(speech.SecondReaderActive());
  // What a text field says for Left at its start: a stop, the edge word, then the character.
  speech.SecondReaderPause();
  speech.SecondReaderSpeak("行頭 ");
  speech.SecondReaderSpeakChar("あ");
  const Lines expected{Spoken("行頭 "), "ja\tあ"};
  // Accepts more lines than expected, so that the comparison below can show them.
  ASSERT_TRUE(Poll([&] { return Log().size() >= expected.size(); })) << ::testing::PrintToString(Log());
  EXPECT_EQ(Log(), expected);
}

TEST_F(PrivateSpeechServer, AStoppedServerHoldsNothingUpAndOnlyTheNewestTextFollows) {
  Speech& speech = OpenSpeech(false);
  speech.VoiceSpeak("準備");
  ASSERT_TRUE(Poll([&] { return LogHas("ja\t準備"); }));

  // The held server keeps its socket open but answers nothing, which would block a caller that
  // waits for a reply.
  ASSERT_EQ(kill(pid_, SIGSTOP), 0);
  auto start = SteadyClock::now();
  for (int i = 1; i <= 50; ++i) {
    speech.VoiceStop();
    speech.VoiceSpeak("行" + std::to_string(i));
  }
  // The 100 calls may only hand their work over; waiting for the server in any of them would break
  // the limit.
  EXPECT_LT(SteadyClock::now() - start, 100ms);
  ASSERT_EQ(kill(pid_, SIGCONT), 0);

  ASSERT_TRUE(Poll([&] {
    Lines lines = Log();
    return !lines.empty() && lines.back() == "ja\t行50";
  })) << ::testing::PrintToString(Log());
  // Only what the speech thread had taken before it blocked can come before the newest text.
  Lines lines = Log();
  // Three lines are 準備, one text already taken, and 行50.
  EXPECT_LE(lines.size(), 3u) << ::testing::PrintToString(lines);
}

TEST_F(PrivateSpeechServer, ADeadServerLeavesTheProgramRunningAndThePrimaryPathReconnects) {
  Speech& speech = OpenSpeech(true);
  ASSERT_TRUE(speech.SecondReaderActive());
  speech.VoiceSpeak("開始");
  ASSERT_TRUE(Poll([&] { return LogHas("ja\t開始"); }));

  Stop();
  // Writing to the dead server must not kill this process; the second pause fails and switches the
  // second path off for the rest of the run.
  ASSERT_TRUE(Poll([&] {
    speech.VoiceStop();
    return !speech.SecondReaderActive();
  }));

  // Uses the same run folder. The address variable is not set again, so the server must come back
  // where the client looks for it.
  Start();
  ASSERT_TRUE(Poll(
      [&] {
        // Spoken anew on each round, because a text sent while the server is still away may be
        // lost.
        speech.VoiceSpeak("再接続");
        std::this_thread::sleep_for(90ms);
        return LogHas("ja\t再接続");
      },
      20000ms))
      << "the primary path did not reconnect";

  speech.SecondReaderSpeakChar("副");
  speech.SecondReaderSpeak("副読み");
  speech.VoiceSpeak("確認");
  // Sent after the two texts for the second path, so once it is heard they should have shown up
  // too.
  ASSERT_TRUE(Poll([&] { return LogHas("ja\t確認"); }));
  EXPECT_FALSE(LogHas("ja\t副"));
  EXPECT_FALSE(LogHas("ja\t副読み"));
}

TEST_F(PrivateSpeechServer, AServerThatGoesAwayIsReportedOnceAndItsReturnIsSpoken) {
  // Atomic, as the events can come from the speech thread while the test reads the counts.
  std::atomic<int> unavailable = 0, connected = 0;
  SpeechdEvents events;
  events.unavailable = [&] { ++unavailable; };
  events.connected = [&] { ++connected; };
  SpeechdPaths paths = OpenSpeechd(false, false, std::move(events));
  speech_ = std::make_unique<Speech>(std::move(paths.primary), nullptr);
  speech_->VoiceInit();
  speech_->VoiceSpeak("開始");
  ASSERT_TRUE(Poll([&] { return LogHas("ja\t開始"); }));
  EXPECT_EQ(unavailable, 0);

  Stop();
  ASSERT_TRUE(Poll([&] {
    speech_->VoiceSpeak("届かない");
    std::this_thread::sleep_for(20ms);
    return unavailable > 0;
  }));
  // More texts while the server is away must not raise the event again; the count is checked at
  // the end.
  for (int i = 0; i < 20; ++i) speech_->VoiceSpeak("届かない");
  Start();
  // The test never sends this text; the backend speaks it by itself on reconnecting.
  ASSERT_TRUE(Poll([&] { return LogHas(Spoken(kSpeechReadyText)); }, 20000ms)) << "no word when the server returned";
  EXPECT_EQ(unavailable, 1);
  // Only the return counts; an event for the first connection would make it 2.
  EXPECT_EQ(connected, 1);
}

TEST(SpeechdWithoutServer, EveryCallReturnsAtOnceAndThePathsStaySilent) {
  test::TempFolder folder;
  // Names a socket in a fresh folder where nobody listens, so each attempt to connect fails.
  ScopedAddress address("unix_socket:" + (folder / "none.sock").string());
  auto start = SteadyClock::now();
  SpeechdPaths paths = OpenSpeechd(true);
  Speech speech(std::move(paths.primary), std::move(paths.second));
  speech.VoiceInit();
  for (int i = 0; i < 100; ++i) {
    speech.VoiceStop();
    speech.VoiceSpeak("予定");
    speech.SecondReaderSpeakChar("あ");
  }
  // Covers opening, VoiceInit and 300 calls, so not even a short wait per call would fit.
  EXPECT_LT(SteadyClock::now() - start, 200ms);
  EXPECT_FALSE(speech.SecondReaderActive());
}

}  // namespace
}  // namespace tesma
