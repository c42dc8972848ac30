// setupteigi.dat of any bytes: deciphering never crashes and refuses what is not a whole list, and any
// text enciphered with an IV taken from the input comes back as it was.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/sjis.h"
#include "common/tesma_error.h"
#include "setup/exclusion_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kKey = "hlvxkey";
  try {
    std::string list = tesma::setup::DecipherExclusionList(bytes, kKey);
    for (const std::string& name : tesma::setup::ExclusionNames(list)) {
      if (name.empty() || name.find(',') != std::string::npos) std::abort();
    }
  } catch (const tesma::TesmaError&) {
  }
  if (size < 8) return 0;
  if (!tesma::CanCp932Hold(bytes.substr(8))) return 0;
  const std::string text = tesma::Cp932RoundTrip(bytes.substr(8));
  const std::string sealed = tesma::setup::EncipherExclusionList(text, kKey, bytes.substr(0, 8));
  if (sealed.size() % 8 != 0 || sealed.compare(0, 8, bytes.substr(0, 8)) != 0) std::abort();
  if (tesma::setup::DecipherExclusionList(sealed, kKey) != text) std::abort();
  return 0;
}
