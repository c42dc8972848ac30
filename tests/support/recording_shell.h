#pragma once

// A shell for tests: what is handed to the desktop and which programs were asked for are recorded;
// programs are started for real only when a test says so.

#include <string>
#include <vector>

#include "common/process_shell.h"

namespace tesma::test {

class RecordingShell final : public Shell {
 public:
  void Open(const std::string& target) override { opened.push_back(target); }
  bool Run(const std::string& program, const std::vector<std::string>& arguments, int mode,
           const Progress& progress) override {
    ran.push_back(program);
    return runForReal && real_.Run(program, arguments, mode, progress);
  }

  std::vector<std::string> opened;
  std::vector<std::string> ran;
  bool runForReal = false;

 private:
  // Only its Run is used: the desktop's open stays recorded.
  struct RunOnly final : ProcessShell {
    void Open(const std::string&) override {}
  } real_;
};

}  // namespace tesma::test
