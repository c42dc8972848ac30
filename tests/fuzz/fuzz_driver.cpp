// Runs a fuzz target without libFuzzer: every seed file of the folders given, then mutations of the seeds
// (bytes flipped, inserted, removed, spliced) for the given number of seconds. The sanitizers of the build
// report what goes wrong; the mutations are drawn from a fixed seed so a failure repeats.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string Mutate(std::string input, const std::vector<std::string>& seeds, std::mt19937& random) {
  const int steps = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < steps; ++i) {
    const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
    switch (random() % 5) {
      case 0:
        if (at < input.size()) input[at] = static_cast<char>(random());
        break;
      case 1:
        input.insert(at, 1, static_cast<char>(random()));
        break;
      case 2:
        if (at < input.size()) input.erase(at, 1 + random() % 16);
        break;
      case 3: {
        // Bytes that matter to the readers: line ends, separators, CP932 lead bytes.
        static const char special[] = {'\r',   '\n',   '[',    ']',    '=',    ',', '"',
                                       '\x81', '\x82', '\x83', '\xe0', '\xfc', '\0'};
        input.insert(at, 1, special[random() % sizeof special]);
        break;
      }
      default: {
        const std::string& other = seeds[random() % seeds.size()];
        if (other.empty()) break;
        const std::size_t from = random() % other.size();
        input.insert(at, other.substr(from, 1 + random() % 64));
        break;
      }
    }
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  std::vector<std::string> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
      continue;
    }
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(arg, ec)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg, ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else {
      files.emplace_back(arg);
    }
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  seeds.emplace_back();
  for (const std::string& seed : seeds) Run(seed);
  std::mt19937 random(20261219);
  long runs = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    Run(Mutate(seeds[random() % seeds.size()], seeds, random));
    ++runs;
  }
  std::printf("%zu seeds, %ld mutations\n", seeds.size(), runs);
  return 0;
}
