// A backup folder's name of any bytes (a file system gives names that are no UTF-8): reading it never
// crashes, and the list reading of mode "2" is the name itself.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "backup/backup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const std::string reading = tesma::BackupNameReading(name, "1");
  if (reading.find("年") == std::string::npos) std::abort();
  if (tesma::BackupNameReading(name, "2") != name) std::abort();
  return 0;
}
