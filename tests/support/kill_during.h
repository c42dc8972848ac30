#pragma once

// The kill tests' one step: a forked child (a program of its own) runs a write and is killed with SIGKILL
// delayMs after it says the write begins. work gets ready(), to be called right before the write; the child
// ends with _exit, so nothing of the parent's state is torn down twice. Returns once the child is gone.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace tesma::test {

inline void KillDuring(const std::function<void(const std::function<void()>& ready)>& work, int delayMs) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    work([&] {
      if (write(ready[1], "r", 1) != 1) _exit(2);
    });
    _exit(0);
  }
  close(ready[1]);
  char signal = 0;
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  close(ready[0]);
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace tesma::test
