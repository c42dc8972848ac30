// A file from a desktop editor, of any bytes: decoding never crashes, and what decodes, written back in
// the encoding it was read in, reads back as the same lines (as long as the bytes written still say that
// encoding: a rewritten Shift-JIS text can happen to be valid UTF-8 too, which the rule then reads as UTF-8).

#include <cstdlib>

#include "common/editor_text.h"
#include "common/tesma_error.h"
#include "common/text_file.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = tesma::fuzz::InputFile(data, size, "tesma2Temp訂正.txt");
  std::vector<std::string> lines;
  tesma::EditorEncoding encoding{};
  try {
    lines = tesma::ReadEditorTextLines(file, &encoding);
  } catch (const tesma::TesmaError&) {
    return 0;
  }
  tesma::WriteEditorTextLines(file, lines, encoding);
  const std::string written = tesma::ReadFileBytes(file);
  if (tesma::EditorEncodingOf(written) != encoding) {
    bool nonAscii = false;
    tesma::Utf8ErrorAt(written, nonAscii);
    // Lines of ASCII alone read the same in either encoding.
    if (nonAscii) return 0;
  }
  tesma::EditorEncoding again{};
  if (tesma::ReadEditorTextLines(file, &again) != lines) std::abort();
  return 0;
}
