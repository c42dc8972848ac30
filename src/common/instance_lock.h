#pragma once

// One running program per user-file folder: two copies would share temp/m1db.db and every settings
// file. The lock is a file of the folder held locked while the program runs; the system lets go of it
// when the process ends however it ends, so a crash never leaves it behind.

#include <filesystem>
#include <string>
#include <utility>

namespace tesma {

inline constexpr char kInstanceLockFile[] = "tesma2.lock";

class InstanceLock {
 public:
  enum class State {
    Held,           // this process holds the lock until the object goes
    HeldElsewhere,  // another process runs on the folder
    Failed,         // the lock file could not be made or locked; Problem() says why
  };
  // Takes the lock of folder (which must exist) without waiting.
  static InstanceLock Take(const std::filesystem::path& folder);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  State Outcome() const { return state_; }
  // The message for the user when the lock is not held.
  const std::string& Problem() const { return problem_; }

 private:
  InstanceLock(State state, int fd, std::string problem) : state_(state), fd_(fd), problem_(std::move(problem)) {}
  State state_;
  int fd_;
  std::string problem_;
};

}  // namespace tesma
