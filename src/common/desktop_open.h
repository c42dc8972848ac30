#pragma once

// The desktop's "open" for files, folders and addresses (Qt Gui).

#include <QUrl>
#include <filesystem>
#include <functional>
#include <string>

#include "common/process_shell.h"

namespace tesma {

// What the desktop is handed for a target: an address with a scheme ("https://…", "mailto:…") as it
// is, "www.…" as a web address, anything else as a local file or folder; a relative path is taken
// from workingFolder.
QUrl DesktopUrlOf(const std::string& target, const std::filesystem::path& workingFolder);

class DesktopShell : public ProcessShell {
 public:
  // What stands in when the desktop cannot open a target (no opener such as xdg-open, or the opener
  // refused it): file is the local file or folder it names, empty for an address.
  using Fallback = std::function<void(const std::string& target, const std::filesystem::path& file)>;

  // workingFolder: the program folder, against which relative targets are resolved.
  explicit DesktopShell(std::filesystem::path workingFolder) : workingFolder_(std::move(workingFolder)) {}
  // Does not wait. Without a desktop opener, or when the desktop refuses the target, the fallback
  // gets it.
  void Open(const std::string& target) override;
  void SetFallback(Fallback fallback) { fallback_ = std::move(fallback); }
  // Whether the desktop has a program that opens files and addresses (xdg-open on PATH).
  static bool HasDesktopOpener();

 private:
  std::filesystem::path workingFolder_;
  Fallback fallback_;
};

}  // namespace tesma
