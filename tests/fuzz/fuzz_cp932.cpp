// CP932 decoding of outside bytes: never crashes, and what decodes encodes back to bytes that decode to
// the same text.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/sjis.h"
#include "common/tesma_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string text;
  try {
    text = tesma::Cp932Decode(bytes);
  } catch (const tesma::TesmaError&) {
    return 0;
  }
  if (tesma::Cp932Decode(tesma::Cp932Encode(text)) != text) std::abort();
  if (tesma::Cp932Length(text) != tesma::Cp932Encode(text).size()) std::abort();
  return 0;
}
