#pragma once

// Starting other programs with QProcess (Qt Core), always with an argument list and never through a
// shell, so a file name or option can never turn into a command.

#include "common/shell.h"

namespace tesma {

// Run for every platform part that has Qt Core. Open is left to the desktop library (desktop_open.h).
class ProcessShell : public Shell {
 public:
  bool Run(const std::string& program, const std::vector<std::string>& arguments, int mode,
           const Progress& progress = {}) override;
};

// The command line as the progress callback shows it: the program, and each argument after a blank.
std::string CommandLineText(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace tesma
