#pragma once

// Real file-system faults for tests: a full disk (a small tmpfs filled to the last byte) and a
// read-only folder. Mounting needs the super-user; without that, Mounted() is false and the caller
// skips with GTEST_SKIP, saying why. The super-user writes into any folder whatever its permissions,
// so a read-only folder is a read-only bind mount for him and a folder without write permission for
// anyone else.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace tesma::test {

class ScopedMount {
 public:
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;
  ~ScopedMount() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    if (!restorePerms_) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_, ec)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ec);
    }
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  }

  // An empty tmpfs of sizeBytes over folder (which must exist); what was in the folder is hidden.
  static ScopedMount SmallDisk(const std::filesystem::path& folder, std::size_t sizeBytes) {
    ScopedMount m(folder);
    const std::string options = "size=" + std::to_string(sizeBytes);
    m.mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    return m;
  }

  // The folder, as it is, made read-only.
  static ScopedMount ReadOnly(const std::filesystem::path& folder) {
    ScopedMount m(folder);
    if (geteuid() == 0) {
      m.mounted_ = mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
      if (m.mounted_ && mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        umount2(folder.c_str(), MNT_DETACH);
        m.mounted_ = false;
      }
      return m;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
      fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove, ec);
    }
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, ec);
    m.restorePerms_ = true;
    return m;
  }

  ScopedMount(ScopedMount&& other) noexcept
      : folder_(other.folder_), mounted_(other.mounted_), restorePerms_(other.restorePerms_) {
    other.mounted_ = false;
    other.restorePerms_ = false;
  }

  // Whether the fault is in place.
  bool Mounted() const { return mounted_ || restorePerms_; }

  // Fills the disk: a file in the folder grows until the file system refuses with ENOSPC.
  void Fill() const {
    std::ofstream out(folder_ / ".filler", std::ios::binary);
    const std::string block(4096, '\0');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) out.flush();
  }

 private:
  explicit ScopedMount(std::filesystem::path folder) : folder_(std::move(folder)) {}

  std::filesystem::path folder_;
  bool mounted_ = false;
  bool restorePerms_ = false;
};

}  // namespace tesma::test
