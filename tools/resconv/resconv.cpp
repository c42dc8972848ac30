// Converts one resource kept in UTF-8 with LF lines into the CP932, CR LF file the program reads.
#include <cstdio>
#include <exception>

#include "common/text_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tesma_resconv SOURCE TARGET\n");
    return 2;
  }
  try {
    tesma::WriteTextLines(argv[2], tesma::SplitLines(tesma::ReadFileBytes(argv[1])));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
