/*
 * Gives tests a scratch folder of their own, byte-exact file access, and paths resolved against
 * the source and shared folders fixed at compile time.
 */
#include "test_support.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace tesma::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tesma-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer ending in a
  // null.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // A test may have taken away the folder's write permission, which would keep its entries from
  // being removed. Errors go to ec because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path Fixture(std::string_view name) {
  return std::filesystem::path(TESMA_SOURCE_DIR) / "tests" / "fixtures" / name;
}
std::filesystem::path Shared(std::string_view name) { return std::filesystem::path(TESMA_SHARED_DIR) / name; }
std::filesystem::path Resource(std::string_view name) {
  return std::filesystem::path(TESMA_SOURCE_DIR) / "resources" / name;
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tesma::test
