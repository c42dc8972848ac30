/*
 * Takes an exclusive flock on a file in the folder and returns an object owning the descriptor;
 * moves pass that descriptor on, and closing it releases the lock.
 */
#include "common/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/files.h"

namespace tesma {

InstanceLock InstanceLock::Take(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kInstanceLockFile;
  // Close-on-exec: an editor or opener the program starts must not keep the lock after the program ends.
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    return {State::Failed, -1, file.string() + " を作れません (" + SystemErrorText(errno) + ")"};
  }
  int rc;
  // A signal can interrupt flock with EINTR, which says nothing about the lock, so only that error
  // repeats the call.
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return {State::Held, fd, {}};
  // Kept before close, which may overwrite errno.
  const int error = errno;
  close(fd);
  if (error == EWOULDBLOCK) {
    return {State::HeldElsewhere, -1,
            "テスマ2はすでに起動しています。同じフォルダ " + folder.string() +
                " を使うテスマ2は一つしか起動できませんので、起動しているテスマ2をお使いください"};
  }
  return {State::Failed, -1, file.string() + " を使えません (" + SystemErrorText(error) + ")"};
}

// The source is left with -1, so its destructor closes nothing and the lock keeps one owner.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : state_(other.state_), fd_(std::exchange(other.fd_, -1)), problem_(std::move(other.problem_)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    // Without this close, a lock already held here would stay held with no owner.
    if (fd_ >= 0) close(fd_);
    state_ = other.state_;
    fd_ = std::exchange(other.fd_, -1);
    problem_ = std::move(other.problem_);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace tesma
