#pragma once

// Secondary windows are created when opened, shown modally and destroyed afterwards. The opener says
// what it wants in OpenMode (and may put an initial value in ReturnText); the window answers in
// ReturnText, where a non-empty text means that something changed.

#include <QObject>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "speech/window_state.h"

class QWidget;

namespace tesma {

// The ReturnText of a window that changed something its opener shows.
inline constexpr char kChanged[] = "変更";

// How OpenModal runs a window. Production runs it in a nested event loop until it closes; tests put
// in their own runner for the duration of a test.
class ModalRunner {
 public:
  virtual ~ModalRunner() = default;
  virtual void Run(QWidget& window) = 0;
};

// Shows window modally and returns once it has closed (hidden or destroyed).
void OpenModal(QWidget& window);

// Installs a runner for OpenModal while it lives; the previous one comes back afterwards.
class ScopedModalRunner {
 public:
  explicit ScopedModalRunner(ModalRunner& runner);
  ~ScopedModalRunner();
  ScopedModalRunner(const ScopedModalRunner&) = delete;
  ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

 private:
  ModalRunner* previous_;
};

// The test runner: each OpenModal takes the next script, which drives the shown window with keys
// and must close it. A window opened with no script waiting is not shown and is recorded, so a test
// fails on it instead of hanging.
class ScriptedModals : public ModalRunner {
 public:
  using Script = std::function<void(QWidget& window)>;
  void Push(Script script) { scripts_.push_back(std::move(script)); }
  void Run(QWidget& window) override;

  std::size_t Pending() const { return scripts_.size(); }
  // Window titles of modal windows that came without a script, and of those a script left open.
  const std::vector<std::string>& Unexpected() const { return unexpected_; }
  const std::vector<std::string>& LeftOpen() const { return leftOpen_; }

 private:
  std::deque<Script> scripts_;
  std::vector<std::string> unexpected_;
  std::vector<std::string> leftOpen_;
};

}  // namespace tesma
