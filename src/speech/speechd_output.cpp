#include "speech/speechd_output.h"

#include <libspeechd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "common/sjis.h"
#include "speech/speechd_text.h"

namespace tesma {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr char kClientName[] = "tesma2";
constexpr std::array<const char*, 2> kConnectionNames = {"primary", "second"};
constexpr std::size_t kPrimary = 0;
constexpr std::size_t kSecond = 1;

// Spawning the user's server took about 0.9 s when measured; a server that hangs must not hold up the
// start beyond this.
constexpr auto kStartWait = std::chrono::seconds(2);
constexpr auto kFirstRetry = std::chrono::milliseconds(500);
constexpr auto kLongestRetry = std::chrono::seconds(30);
// A thread stuck in a call to a stopped server is left behind rather than holding up the exit.
constexpr auto kShutdownWait = std::chrono::seconds(1);
// VoiceSpeak hands the same text to both paths; both reach the same server, which would say it twice.
constexpr auto kSameTextWindow = std::chrono::milliseconds(50);

// What a path still has to do: an optional cancel, at most the newest text, and at most the newest
// character after it. A character does not interrupt the text before it: the caret reading says
// "行頭 " and then the character, and its callers stop the path themselves first.
struct Request {
  enum class Kind { None, Text, Char };
  bool cancel = false;
  std::optional<std::string> text;
  std::optional<std::string> character;
  std::uint64_t order = 0;
};

struct PathState {
  bool wanted = false;
  // The first attempt to open is over, and whether the connection works as far as is known.
  std::atomic<bool> started{false};
  std::atomic<bool> alive{false};
  // Guarded by the shared mutex.
  std::optional<Request> pending;
  // Speech thread only.
  SPDConnection* connection = nullptr;
  bool everOpened = false;
  SteadyClock::time_point nextRetry{};
  SteadyClock::duration backoff = kFirstRetry;
  // The server was unreachable since the last report (speech thread only).
  bool outage = false;
};

struct SharedState {
  SharedState(bool spawn, SpeechdEvents e) : autospawn(spawn), events(std::move(e)) {}
  const bool autospawn;
  const SpeechdEvents events;
  std::mutex mutex;
  std::condition_variable wake;     // the speech thread waits on it
  std::condition_variable changed;  // callers wait on it for the start and the end
  bool stopping = false;
  bool finished = false;
  std::uint64_t nextOrder = 1;
  std::string lastPrimaryText;
  SteadyClock::time_point lastPrimaryAt{};
  std::array<PathState, 2> paths;
};

// The server refuses invalid UTF-8 with an error, which would look like a dead server.
std::string ValidUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) AppendUtf8(out, NextCodePoint(text, i));
  return out;
}

// spd_char takes one character of at most 6 bytes and refuses a blank; the rest is said as text.
int SayChar(SPDConnection* connection, const std::string& character) {
  std::string c = ValidUtf8(character);
  if (c.empty()) return 0;
  if (CodePointCount(c) != 1) return spd_say(connection, SPD_MESSAGE, c.c_str());
  std::size_t i = 0;
  char32_t cp = NextCodePoint(c, i);
  if (cp == U' ' || cp == U'\u3000') return spd_say(connection, SPD_MESSAGE, "スペース");
  if (cp == U'\t') return spd_say(connection, SPD_MESSAGE, "タブ");
  if (cp < 0x20 || cp == 0x7F) return 0;
  return spd_char(connection, SPD_MESSAGE, c.c_str());
}

class SpeechThread {
 public:
  explicit SpeechThread(std::shared_ptr<SharedState> state) : s_(std::move(state)) {}

  void Run() {
    for (std::size_t p = 0; p < s_->paths.size(); ++p) {
      if (!s_->paths[p].wanted) continue;
      Open(p);
      {
        std::lock_guard lock(s_->mutex);
        s_->paths[p].started = true;
      }
      s_->changed.notify_all();
    }
    while (true) {
      std::array<std::optional<Request>, 2> work;
      {
        std::unique_lock lock(s_->mutex);
        auto ready = [&] {
          return s_->stopping || s_->paths[kPrimary].pending || s_->paths[kSecond].pending || RetryDue();
        };
        if (auto due = NextRetry()) {
          s_->wake.wait_until(lock, *due, ready);
        } else {
          s_->wake.wait(lock, ready);
        }
        if (s_->stopping) break;
        for (std::size_t p = 0; p < work.size(); ++p) work[p] = std::exchange(s_->paths[p].pending, std::nullopt);
      }
      // The order the caller asked in, across both paths.
      std::array<std::size_t, 2> order = {kPrimary, kSecond};
      if (work[kPrimary] && work[kSecond] && work[kSecond]->order < work[kPrimary]->order) order = {kSecond, kPrimary};
      for (std::size_t p : order) {
        if (work[p]) Execute(p, *work[p]);
      }
      for (std::size_t p = 0; p < s_->paths.size(); ++p) {
        if (Retrying(p) && SteadyClock::now() >= s_->paths[p].nextRetry) Open(p);
      }
    }
    for (auto& path : s_->paths) {
      if (path.connection != nullptr) spd_close(path.connection);
      path.connection = nullptr;
    }
    {
      std::lock_guard lock(s_->mutex);
      s_->finished = true;
    }
    s_->changed.notify_all();
  }

 private:
  // A second path that did not open at the start stays off for the run, so it is not tried again.
  bool Retrying(std::size_t p) const {
    const PathState& path = s_->paths[p];
    return path.wanted && path.connection == nullptr && (path.everOpened || p == kPrimary);
  }
  std::optional<SteadyClock::time_point> NextRetry() const {
    std::optional<SteadyClock::time_point> due;
    for (std::size_t p = 0; p < s_->paths.size(); ++p) {
      if (Retrying(p) && (!due || s_->paths[p].nextRetry < *due)) due = s_->paths[p].nextRetry;
    }
    return due;
  }
  bool RetryDue() const {
    auto due = NextRetry();
    return due && SteadyClock::now() >= *due;
  }

  void Open(std::size_t p) {
    PathState& path = s_->paths[p];
    char* error = nullptr;
    SPDConnection* connection =
        spd_open2(kClientName, kConnectionNames[p], nullptr, SPD_MODE_SINGLE, nullptr, s_->autospawn ? 1 : 0, &error);
    std::free(error);
    if (connection != nullptr && spd_set_language(connection, "ja") == -1) {
      spd_close(connection);
      connection = nullptr;
    }
    path.connection = connection;
    if (connection != nullptr) {
      path.everOpened = true;
      path.backoff = kFirstRetry;
      path.alive = true;
      if (p == kPrimary && path.outage) {
        path.outage = false;
        if (s_->events.connected) s_->events.connected();
        if (spd_say(connection, SPD_MESSAGE, kSpeechReadyText) == -1) Fail(p);
      }
    } else {
      ReportOutage(p);
      ScheduleRetry(path);
    }
  }

  void ReportOutage(std::size_t p) {
    PathState& path = s_->paths[p];
    if (p != kPrimary || path.outage) return;
    path.outage = true;
    if (s_->events.unavailable) s_->events.unavailable();
  }

  static void ScheduleRetry(PathState& path) {
    path.nextRetry = SteadyClock::now() + path.backoff;
    path.backoff = std::min<SteadyClock::duration>(path.backoff * 2, kLongestRetry);
  }

  // Any -1 means the server is gone (or answered nonsense): the connection never recovers, so it is
  // closed and opened anew later.
  void Fail(std::size_t p) {
    PathState& path = s_->paths[p];
    path.alive = false;
    spd_close(path.connection);
    path.connection = nullptr;
    ReportOutage(p);
    ScheduleRetry(path);
  }

  void Execute(std::size_t p, const Request& request) {
    SPDConnection* connection = s_->paths[p].connection;
    if (connection == nullptr) return;
    if (request.cancel && spd_cancel(connection) == -1) return Fail(p);
    if (request.text && !request.text->empty() &&
        spd_say(connection, SPD_MESSAGE, SpeechdText(ValidUtf8(*request.text)).c_str()) == -1) {
      return Fail(p);
    }
    if (request.character && SayChar(connection, *request.character) == -1) Fail(p);
  }

  std::shared_ptr<SharedState> s_;
};

// Owns the speech thread; both paths hold it, and the last one to go ends the thread.
class SpeechdEngine {
 public:
  SpeechdEngine(bool withSecond, bool autospawn, SpeechdEvents events)
      : s_(std::make_shared<SharedState>(autospawn, std::move(events))) {
    // A server that dies would otherwise kill the program with SIGPIPE on the next write.
    std::signal(SIGPIPE, SIG_IGN);
    s_->paths[kPrimary].wanted = true;
    s_->paths[kSecond].wanted = withSecond;
    thread_ = std::thread([state = s_] { SpeechThread(state).Run(); });
  }

  ~SpeechdEngine() {
    {
      std::lock_guard lock(s_->mutex);
      s_->stopping = true;
    }
    s_->wake.notify_all();
    bool finished;
    {
      std::unique_lock lock(s_->mutex);
      finished = s_->changed.wait_for(lock, kShutdownWait, [&] { return s_->finished; });
    }
    if (finished) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }
  SpeechdEngine(const SpeechdEngine&) = delete;
  SpeechdEngine& operator=(const SpeechdEngine&) = delete;

  void Post(std::size_t p, Request::Kind kind, const std::string& text) {
    PathState& path = s_->paths[p];
    {
      std::lock_guard lock(s_->mutex);
      auto now = SteadyClock::now();
      if (kind == Request::Kind::Text && p == kPrimary) {
        s_->lastPrimaryText = text;
        s_->lastPrimaryAt = now;
      } else if (kind == Request::Kind::Text && p == kSecond && !KnownGone(kPrimary) && text == s_->lastPrimaryText &&
                 now - s_->lastPrimaryAt <= kSameTextWindow) {
        kind = Request::Kind::None;
      }
      if (kind == Request::Kind::Char) {
        // After what is still waiting on this path (its cancel and text), or on its own without a cancel.
        Request request = path.pending.value_or(Request{});
        request.character = text;
        if (!path.pending) request.order = s_->nextOrder++;
        path.pending = std::move(request);
      } else {
        Request request{true, std::nullopt, std::nullopt, s_->nextOrder++};
        if (kind == Request::Kind::Text) request.text = text;
        path.pending = std::move(request);
      }
    }
    s_->wake.notify_one();
  }

  // Requests made before the first attempt to open is over wait for it.
  bool KnownGone(std::size_t p) const { return s_->paths[p].started && !s_->paths[p].alive; }

  bool WaitForStart(std::size_t p) const {
    std::unique_lock lock(s_->mutex);
    s_->changed.wait_for(lock, kStartWait, [&] { return s_->paths[p].started.load(); });
    return s_->paths[p].alive;
  }

 private:
  std::shared_ptr<SharedState> s_;
  std::thread thread_;
};

class SpeechdPath final : public SpeechOutput {
 public:
  SpeechdPath(std::shared_ptr<SpeechdEngine> engine, std::size_t path) : engine_(std::move(engine)), path_(path) {}

  // While the server is gone requests are dropped: the path is silent until it reconnects.
  void Speak(const std::string& text) override {
    if (!engine_->KnownGone(path_)) engine_->Post(path_, Request::Kind::Text, text);
  }
  void SpeakChar(const std::string& character) override {
    if (!engine_->KnownGone(path_)) engine_->Post(path_, Request::Kind::Char, character);
  }
  bool Stop() override {
    if (engine_->KnownGone(path_)) return false;
    engine_->Post(path_, Request::Kind::None, std::string());
    return true;
  }
  bool Running() const override { return engine_->WaitForStart(path_); }

 private:
  std::shared_ptr<SpeechdEngine> engine_;
  std::size_t path_;
};

}  // namespace

bool SpeechdAutospawnWanted() {
  const char* address = std::getenv("SPEECHD_ADDRESS");
  return address == nullptr || *address == '\0';
}

SpeechdPaths OpenSpeechd(bool withSecond) { return OpenSpeechd(withSecond, SpeechdAutospawnWanted()); }

SpeechdPaths OpenSpeechd(bool withSecond, bool autospawn, SpeechdEvents events) {
  auto engine = std::make_shared<SpeechdEngine>(withSecond, autospawn, std::move(events));
  SpeechdPaths paths;
  paths.primary = std::make_unique<SpeechdPath>(engine, kPrimary);
  if (withSecond) paths.second = std::make_unique<SpeechdPath>(engine, kSecond);
  return paths;
}

}  // namespace tesma
