#pragma once

// The desktop's "open" for files, folders and addresses (Qt Gui).

#include <QUrl>
#include <filesystem>
#include <string>

#include "common/process_shell.h"

namespace tesma {

// What the desktop is handed for a target: an address with a scheme ("https://…", "mailto:…") as it
// is, "www.…" as a web address, anything else as a local file or folder; a relative path is taken
// from workingFolder.
QUrl DesktopUrlOf(const std::string& target, const std::filesystem::path& workingFolder);

class DesktopShell : public ProcessShell {
 public:
  // workingFolder: the program folder, against which relative targets are resolved.
  explicit DesktopShell(std::filesystem::path workingFolder) : workingFolder_(std::move(workingFolder)) {}
  // Does not wait and does not look at the result: the desktop reports its own failures.
  void Open(const std::string& target) override;

 private:
  std::filesystem::path workingFolder_;
};

}  // namespace tesma
