// A settings file of any bytes: reading never crashes, and a value written into it reads back.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/ini.h"
#include "common/tesma_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fuzz_ini_" + std::to_string(getpid()) + ".ini");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (const char* section : {"表示設定", "音声設定", "a"}) {
    for (const char* key : {"色設定", "出力", "b"}) tesma::ReadSetting(file, section, key, "既定");
  }
  try {
    tesma::WriteSetting(file, "表示設定", "色設定", " 値 ");
  } catch (const tesma::TesmaError&) {
    return 0;
  }
  if (tesma::ReadSetting(file, "表示設定", "色設定", "") != " 値 ") std::abort();
  return 0;
}
