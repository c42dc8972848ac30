// The help text file as the viewer reads it: Shift-JIS bytes (and, past the decoder, any text) into
// chapters and sections, then every text and reading of the grid. Nothing may crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"
#include "help/help_file.h"

namespace {

void WalkGrid(const tesma::HelpBook& book) {
  using namespace tesma;
  HelpOpeningReading(book);
  int rows = static_cast<int>(book.sections.size());
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 2; ++c) {
      HelpCellText(book, r, c);
      HelpGridEnterReading(book, r, c);
      HelpEdgeReading(book, "ｳｴﾊｼ ", r, c);
      HelpColumnMoveReading(book, "", r, 1 - c);
      if (r > 0) HelpRowMoveReading(book, r - 1, r, c);
    }
  }
  HelpCellText(book, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    WalkGrid(tesma::ReadHelpLines(tesma::SplitLines(tesma::Cp932Decode(bytes))));
  } catch (const tesma::TesmaError&) {
  }
  WalkGrid(tesma::ReadHelpLines(tesma::SplitLines(bytes)));
  return 0;
}
