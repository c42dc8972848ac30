// A settings file of any bytes: reading never crashes, and a value written into it reads back with every
// other line kept. The input's first line, when it holds two tabs, gives the section, key and value to
// write ("section\tkey\tvalue"); a write that is refused leaves the file as it was.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"

namespace {

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A write changes one line in place, or adds one key line, or adds a section and its key at the end;
// every other line stays where it was.
bool OtherLinesKept(const std::string& before, const std::string& after) {
  const std::vector<std::string> old = tesma::SplitLines(before);
  const std::vector<std::string> now = tesma::SplitLines(after);
  if (now.size() == old.size()) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i < old.size(); ++i) changed += old[i] != now[i] ? 1 : 0;
    return changed <= 1;
  }
  if (now.size() == old.size() + 1) {
    std::size_t i = 0;
    while (i < old.size() && old[i] == now[i]) ++i;
    return std::equal(old.begin() + static_cast<std::ptrdiff_t>(i), old.end(),
                      now.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
  return now.size() == old.size() + 2 && std::equal(old.begin(), old.end(), now.begin());
}

// Writes, then checks the round trip, or that a refused write left the file alone.
void WriteAndCheck(const std::filesystem::path& file, const std::string& section, const std::string& key,
                   const std::string& value) {
  const std::string before = Bytes(file);
  try {
    tesma::WriteSetting(file, section, key, value);
  } catch (const tesma::TesmaError&) {
    if (Bytes(file) != before) std::abort();
    return;
  }
  if (!value.empty() && tesma::ReadSetting(file, section, key, "") != tesma::Cp932RoundTrip(value)) std::abort();
  if (!OtherLinesKept(before, Bytes(file))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fuzz_ini_" + std::to_string(getpid()) + ".ini");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  for (const char* section : {"表示設定", "音声設定", "a"}) {
    for (const char* key : {"色設定", "出力", "b"}) tesma::ReadSetting(file, section, key, "既定");
  }
  const std::string_view first = input.substr(0, input.find_first_of("\r\n"));
  const std::size_t tab1 = first.find('\t');
  const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : first.find('\t', tab1 + 1);
  if (tab2 != std::string_view::npos) {
    WriteAndCheck(file, std::string(first.substr(0, tab1)), std::string(first.substr(tab1 + 1, tab2 - tab1 - 1)),
                  std::string(first.substr(tab2 + 1)));
  }
  WriteAndCheck(file, "表示設定", "色設定", " 値 ");
  return 0;
}
