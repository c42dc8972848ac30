// Shortcut.ini of any bytes: reading never crashes, and no path it names leads out of the folder it is
// joined to.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/tesma_error.h"
#include "setup/install.h"
#include "setup/shortcut_ini.h"

namespace {

// Looks at the path part by part, so "a/../b" aborts at its second part. An empty path has no
// parts and passes.
void CheckInside(const std::filesystem::path& path) {
  for (const auto& part : path) {
    if (part == ".." || part == "." || path.is_absolute()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fuzz_shortcut_" + std::to_string(getpid()) + ".ini");
  {
    // The block closes the stream, which flushes the bytes before the reader opens the file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  tesma::setup::ShortcutIni ini;
  try {
    ini = tesma::setup::ReadShortcutIni(file);
  } catch (const tesma::TesmaError&) {
    return 0;
  }
  CheckInside(tesma::setup::RelativePathOf(ini.appFolderPath));
  // Searching backwards from position 0 can match only at the very start, so "/opt/x" gives npos
  // and aborts.
  if (tesma::setup::StandardInstallFolder(ini, "/home/u").string().rfind("/home/u", 0) != 0) std::abort();
  for (const auto& place : ini.shortcuts) {
    for (const tesma::setup::Shortcut& shortcut : place) {
      CheckInside(tesma::setup::RelativePathOf(shortcut.target));
      CheckInside(tesma::setup::RelativePathOf(shortcut.name));
      // Folders are checked one at a time, since a single step upwards in one of them would be
      // enough to leave the place they are joined to.
      for (const std::string& folder : shortcut.folders) CheckInside(tesma::setup::RelativePathOf(folder));
    }
  }
  return 0;
}
