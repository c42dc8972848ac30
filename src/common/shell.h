#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tesma {

// Handing work to other programs. Programs are started with an argument list, never through a shell.
class Shell {
 public:
  // mode 3's callback: the command line, milliseconds since the start, and a stop flag it may set.
  using Progress = std::function<void(const std::string& commandLine, std::int64_t elapsedMs, bool& stop)>;

  virtual ~Shell() = default;
  // The desktop's default handler for a file, folder or address; does not wait.
  virtual void Open(const std::string& target) = 0;
  // mode 0 returns at once; 1 waits until the program has started; 2 waits until it ends without
  // handling events; 3 waits until it ends, handling events between checks every 1000 ms.
  // False when the program cannot be started.
  virtual bool Run(const std::string& program, const std::vector<std::string>& arguments, int mode,
                   const Progress& progress = {}) = 0;
};

}  // namespace tesma
