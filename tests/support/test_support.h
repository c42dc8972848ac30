#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tesma::test {

// A fresh folder under the system temporary folder, removed with everything in it at the end of scope.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// tests/fixtures/<name> in the source tree.
std::filesystem::path Fixture(std::string_view name);
// ../shared/<name> beside the source tree (the shared test data and the private speech server).
std::filesystem::path Shared(std::string_view name);
// resources/<name> in the source tree (UTF-8, as kept in the repository).
std::filesystem::path Resource(std::string_view name);

// Raw bytes of a file, and writing raw bytes (for fixtures that must be exact CP932).
std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tesma::test
