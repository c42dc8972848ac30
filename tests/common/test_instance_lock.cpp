/*
 * Checks that one holder at a time can lock a folder. A second take is refused while the first
 * holder lives, be it an object in this process or another process, and works again once that
 * holder is gone.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "common/instance_lock.h"
#include "test_support.h"

namespace tesma {
namespace {

using State = InstanceLock::State;

TEST(InstanceLock, ASecondTakeOnTheFolderIsRefusedUntilTheFirstGoes) {
  test::TempFolder dir;
  test::TempFolder other;
  {
    InstanceLock first = InstanceLock::Take(dir.Path());
    ASSERT_EQ(first.Outcome(), State::Held) << first.Problem();
    InstanceLock second = InstanceLock::Take(dir.Path());
    EXPECT_EQ(second.Outcome(), State::HeldElsewhere);
    EXPECT_EQ(second.Problem(), "テスマ2はすでに起動しています。同じフォルダ " + dir.Path().string() +
                                    " を使うテスマ2は一つしか起動できませんので、起動しているテスマ2をお使いください");
    // Another folder is another program's business.
    EXPECT_EQ(InstanceLock::Take(other.Path()).Outcome(), State::Held);
    // A lock moved into another object is still held.
    InstanceLock moved = std::move(first);
    EXPECT_EQ(InstanceLock::Take(dir.Path()).Outcome(), State::HeldElsewhere);
  }
  EXPECT_EQ(InstanceLock::Take(dir.Path()).Outcome(), State::Held);
  EXPECT_EQ(InstanceLock::Take(dir / "missing").Outcome(), State::Failed);
}

TEST(InstanceLock, AProgramKilledWhileHoldingItLeavesNoStaleLock) {
  test::TempFolder dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceLock lock = InstanceLock::Take(dir.Path());
    char held = lock.Outcome() == State::Held ? 'y' : 'n';
    if (write(ready[1], &held, 1) != 1) _exit(2);
    for (;;) pause();
  }
  // With its own copy of the write end closed, the read below ends with 0 instead of hanging if
  // the child dies before writing.
  close(ready[1]);
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  EXPECT_EQ(held, 'y');
  EXPECT_EQ(InstanceLock::Take(dir.Path()).Outcome(), State::HeldElsewhere);
  kill(child, SIGKILL);
  int status = 0;
  // kill only sends the signal; without this wait the last take could run while the child still
  // holds the lock.
  waitpid(child, &status, 0);
  EXPECT_EQ(InstanceLock::Take(dir.Path()).Outcome(), State::Held);
}

}  // namespace
}  // namespace tesma
