// tesma_setupteigi OUTPUT KEY_INI NAME...: writes the exclusion list of the distribution medium,
// the names enciphered with the key of KEY_INI ([除外リスト] 鍵), which Halvex reads beside it.
// tesma_setupteigi --list FILE KEY_INI prints the names of an existing file, one a line.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/tesma_error.h"
#include "setup/exclusion_list.h"

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::strcmp(argv[1], "--list") == 0) {
      for (const std::string& name :
           tesma::setup::ReadExclusionList(argv[2], tesma::setup::ReadExclusionKey(argv[3]))) {
        std::printf("%s\n", name.c_str());
      }
      return 0;
    }
    if (argc < 4) {
      std::fputs("usage: tesma_setupteigi OUTPUT KEY_INI NAME...\n       tesma_setupteigi --list FILE KEY_INI\n",
                 stderr);
      return 2;
    }
    std::vector<std::string> names(argv + 3, argv + argc);
    tesma::setup::WriteExclusionList(argv[1], names, tesma::setup::ReadExclusionKey(argv[2]));
    return 0;
  } catch (const tesma::TesmaError& error) {
    std::fprintf(stderr, "tesma_setupteigi: %s\n", error.what());
    return 1;
  }
}
