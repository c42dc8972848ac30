#pragma once

// The fuzz input as a file of its own, named after the file the reader expects.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace tesma::fuzz {

inline std::filesystem::path InputFile(const std::uint8_t* data, std::size_t size, const std::string& name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("fuzz_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return file;
}

}  // namespace tesma::fuzz
