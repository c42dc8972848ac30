/*
 * Lists folders, reads file dates, copies and deletes trees, creates folders and words system
 * errors. ShellCopy and ShellDelete split the caller's path into a holding folder and a last name,
 * open that folder and hand the descriptor and name to a TreeWork. TreeWork recurses with calls
 * relative to open descriptors, so a path is resolved once, at the top. Errors travel up as errno
 * values, and the first one ends the walk, leaving in place whatever was already copied or
 * deleted. The folder and date helpers stand apart from this and report through exceptions or a
 * std::error_code.
 */
#include "common/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "common/dialogs.h"
#include "common/tesma_error.h"
#include "common/text_file.h"

namespace tesma {
namespace {

// Every folder below the one named by the caller is opened relative to its parent with O_NOFOLLOW, so
// neither the copy nor the delete can be led out of the tree by a symbolic link, even one that appears
// while they run.
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Sole owner of a descriptor, closed when the object dies; -1 stands for none. It can be moved but
// not copied, so two objects cannot close the same number.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  // Swapping hands the old descriptor to the other object, which closes it when it dies. In
  // WithinTree this is how the folder just left gets closed at the end of each round.
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int Get() const { return fd_; }
  bool Ok() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it, so that CopyFile can call close itself and see its
  // result.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool IsHidden(std::string_view name) { return !name.empty() && name.front() == '.'; }

// The names in an open folder, in the order the file system gives them. Returns 0 or an errno value.
int NamesIn(int dirFd, std::vector<std::string>& names) {
  // closedir also closes the descriptor given to fdopendir, so a duplicate goes in and the
  // caller's dirFd stays open for the openat calls that follow. The duplicate shares its read
  // position with dirFd: a second listing of the same descriptor would start where the first
  // ended, so callers list each opened folder once.
  int copy = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return errno;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    int err = errno;
    close(copy);
    return err;
  }
  // readdir returns null both at the end and on an error, and only errno tells them apart. It is
  // cleared before each call because adding a name to the vector may change it.
  errno = 0;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  int err = errno;
  closedir(dir);
  return err;
}

// Joins the names with commas. With withHidden set no entry type is looked at; without it, names
// starting with "." and anything but folders, regular files and links are left out.
std::string ListEntries(const std::filesystem::path& folder, bool withHidden) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return {};
  std::string list;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!withHidden) {
      if (IsHidden(name)) continue;
      // Sockets, pipes and devices are the system's, not the user's.
      unsigned char type = entry->d_type;
      // Some file systems do not fill in d_type, so the type is then asked for with fstatat. The
      // link itself is examined, so a link is listed even when its target is gone. An entry that
      // vanished meanwhile is skipped.
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
      }
      if (type != DT_DIR && type != DT_REG && type != DT_LNK) continue;
    }
    if (!list.empty()) list += ',';
    list += name;
  }
  closedir(dir);
  return list;
}

// A path as the caller named it, split into the folder that holds it and its last name. The last name
// must be a real name: "", "." and ".." would make the operation reach past what was named.
bool SplitTop(const std::filesystem::path& given, std::filesystem::path& folder, std::string& name) {
  // Trailing slashes go first, since "/data/old/" would otherwise have an empty last name. It
  // gives folder "/data" and name "old"; a bare "memo" gives folder "." and name "memo"; "/" keeps
  // its slash, has no last name and is refused. For a link, a trailing slash would also mean the
  // folder it points to instead of the link.
  std::string text = given.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  std::filesystem::path p(text);
  name = p.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  return true;
}

// An inode number is unique only within one file system, so the device has to match too.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the open folder is top or lies somewhere below it.
bool WithinTree(const struct stat& top, int dirFd) {
  // Climbs through ".." from a duplicate, leaving the caller's descriptor alone, and compares each
  // folder with top by identity rather than by path text, so links in the caller's path cannot
  // hide a match. From /a/b/c with top /a it visits c, b and a, then answers true. The root is its
  // own parent, which ends the climb.
  Fd current(fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
  while (current.Ok()) {
    struct stat here {};
    if (fstat(current.Get(), &here) != 0) return false;
    if (SameFile(here, top)) return true;
    Fd up(openat(current.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat above {};
    if (!up.Ok() || fstat(up.Get(), &above) != 0 || SameFile(above, here)) return false;  // the root
    current = std::move(up);
  }
  return false;
}

// For "memo.txt" this gives something like ".memo.txt.tesma-1234-0". The process id keeps running
// programs apart and the atomic counter keeps calls within one program apart. The leading dot
// keeps a half-written copy out of FolderEntries.
std::string TempNameFor(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  return "." + name + ".tesma-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped; a call
// interrupted by a signal is repeated.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// The walk shared by copy and delete: counts the files first when a progress display wants a total.
class TreeWork {
 public:
  explicit TreeWork(CopyProgress* progress) : progress_(progress) {}

  // Adds up everything that is not a folder, the same entries for which Copy and Delete call Step.
  // Failures are passed over here because the count serves only the display; the walk that follows
  // makes its own calls and returns their errors.
  void Count(int dirFd, const std::string& name) {
    if (progress_ == nullptr) return;
    struct stat st {};
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
      ++total_;
      return;
    }
    Fd dir(openat(dirFd, name.c_str(), kDirFlags));
    std::vector<std::string> names;
    if (!dir.Ok() || NamesIn(dir.Get(), names) != 0) return;
    for (const auto& child : names) Count(dir.Get(), child);
  }

  // Passes the number of items finished before this one, so the first call reports 0. Without a
  // progress object the answer is true and nothing is counted.
  bool Step(const std::string& item) { return progress_ == nullptr || progress_->Step(item, done_++, total_); }

  // srcName and dstName are single names relative to their open folders, while shown is the longer
  // path used only for the display. Each level keeps its two folders open until its children are
  // done.
  int Copy(int srcDir, const std::string& srcName, int dstDir, const std::string& dstName, const std::string& shown) {
    struct stat st {};
    if (fstatat(srcDir, srcName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (S_ISDIR(st.st_mode)) {
      Fd src(openat(srcDir, srcName.c_str(), kDirFlags));
      if (!src.Ok()) return errno;
      // An existing folder is merged into; the owner keeps the right to write into the copy.
      if (mkdirat(dstDir, dstName.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0 && errno != EEXIST) return errno;
      // mkdirat also reports EEXIST when the name is a file or a link. Opening with kDirFlags
      // fails for both, so only a real folder is merged into.
      Fd dst(openat(dstDir, dstName.c_str(), kDirFlags));
      if (!dst.Ok()) return errno;
      // The names are read completely before any child is copied, so the listing is not affected
      // by what the copying does.
      std::vector<std::string> names;
      if (int err = NamesIn(src.Get(), names)) return err;
      for (const auto& child : names) {
        if (int err = Copy(src.Get(), child, dst.Get(), child, shown + "/" + child)) return err;
      }
      return 0;
    }
    // Comes before the test of the type, so that pipes, sockets and devices, which Count included,
    // move the display on as well.
    if (!Step(shown)) return ECANCELED;
    if (S_ISREG(st.st_mode)) return CopyFile(srcDir, srcName, dstDir, dstName);
    if (S_ISLNK(st.st_mode)) return CopyLink(srcDir, srcName, dstDir, dstName);
    return 0;  // pipes, sockets and devices belong to the running system, not to a data folder
  }

  int Delete(int dirFd, const std::string& name, const std::string& shown) {
    struct stat st {};
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) {
      if (!Step(shown)) return ECANCELED;
      return unlinkat(dirFd, name.c_str(), 0) == 0 ? 0 : errno;
    }
    Fd dir(openat(dirFd, name.c_str(), kDirFlags));
    if (!dir.Ok()) return errno;
    std::vector<std::string> names;
    if (int err = NamesIn(dir.Get(), names)) return err;
    for (const auto& child : names) {
      if (int err = Delete(dir.Get(), child, shown + "/" + child)) return err;
    }
    // A folder can be removed only when empty, so it goes after its children. An entry added since
    // the listing makes this call fail and the folder stays.
    return unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
  }

 private:
  // Through a temporary file beside the target and a rename, so an existing file is replaced only by a
  // complete copy.
  static int CopyFile(int srcDir, const std::string& srcName, int dstDir, const std::string& dstName) {
    Fd in(openat(srcDir, srcName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in.Ok()) return errno;
    struct stat st {};
    // Mode and times are taken from the open file, so they belong to the bytes being read even if
    // the name is given to another file meanwhile.
    if (fstat(in.Get(), &st) != 0) return errno;
    std::string temp;
    Fd out;
    // O_EXCL refuses a name that exists, including a link, and the loop then tries the next
    // counter value. Any other error ends the copy. Mode 0600 keeps the contents private until the
    // source's mode is set below.
    while (!out.Ok()) {
      temp = TempNameFor(dstName);
      out = Fd(openat(dstDir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      if (!out.Ok() && errno != EEXIST) return errno;
    }
    int err = 0;
    std::vector<char> buffer(1 << 16);
    while (err == 0) {
      ssize_t n = read(in.Get(), buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) err = errno;
      if (n <= 0) break;
      err = WriteAll(out.Get(), buffer.data(), static_cast<std::size_t>(n));
    }
    // The order matters. Times are set after the last write, which would change them; fsync puts
    // the data on disk before the rename makes it visible; close can still report a failed write.
    // Each step runs only if the ones before it succeeded, and on any error the temporary file is
    // removed and an existing target stays as it was.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (err == 0 && futimens(out.Get(), times) != 0) err = errno;
    if (err == 0 && fchmod(out.Get(), st.st_mode & 07777) != 0) err = errno;
    if (err == 0 && fsync(out.Get()) != 0) err = errno;
    if (close(out.Release()) != 0 && err == 0) err = errno;
    if (err == 0 && renameat(dstDir, temp.c_str(), dstDir, dstName.c_str()) != 0) err = errno;
    if (err != 0) unlinkat(dstDir, temp.c_str(), 0);
    return err;
  }

  // A link is copied as the link itself, never as what it points to.
  static int CopyLink(int srcDir, const std::string& srcName, int dstDir, const std::string& dstName) {
    std::vector<char> target(4096);
    ssize_t n = readlinkat(srcDir, srcName.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    // readlinkat cuts a long target short without an error and adds no terminating zero. A
    // completely filled buffer may therefore be a cut one, so 4095 bytes is the longest target
    // accepted.
    if (static_cast<std::size_t>(n) >= target.size()) return ENAMETOOLONG;
    // symlinkat cannot replace an existing name, so the link is made under a temporary one and
    // renamed over the target.
    std::string temp = TempNameFor(dstName);
    if (symlinkat(std::string(target.data(), static_cast<std::size_t>(n)).c_str(), dstDir, temp.c_str()) != 0) {
      return errno;
    }
    if (renameat(dstDir, temp.c_str(), dstDir, dstName.c_str()) != 0) {
      int err = errno;
      unlinkat(dstDir, temp.c_str(), 0);
      return err;
    }
    return 0;
  }

  CopyProgress* progress_;
  std::uint64_t done_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace

std::string FolderEntries(const std::filesystem::path& folder) { return ListEntries(folder, false); }

std::string AllEntries(const std::filesystem::path& folder) { return ListEntries(folder, true); }

Clock::TimePoint FileDate(const std::filesystem::path& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) {
    throw TesmaError(file.string() + " の日付を読めません (" + std::strerror(errno) + ")");
  }
  // Seconds and nanoseconds are added first and then cut to the precision of Clock. stat follows a
  // link, so the date is that of the file it points to.
  auto sinceEpoch = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return Clock::TimePoint(std::chrono::duration_cast<Clock::TimePoint::duration>(sinceEpoch));
}

void SaveText(const std::filesystem::path& file, const std::string& text) { WriteTextLines(file, SplitLines(text)); }

int ShellCopy(const std::filesystem::path& source, const std::filesystem::path& target, CopyProgress* progress) {
  std::filesystem::path srcFolder, dstFolder;
  std::string srcName, dstName;
  if (!SplitTop(source, srcFolder, srcName)) return EINVAL;
  struct stat targetStat {};
  std::filesystem::path destination = target;
  // Copying /a/memo.txt to an existing folder /b gives /b/memo.txt; if /b does not exist or is a
  // file, the copy itself is named /b. stat follows links, so a link to a folder counts as a
  // folder here.
  if (stat(target.c_str(), &targetStat) == 0 && S_ISDIR(targetStat.st_mode)) destination = target / srcName;
  if (!SplitTop(destination, dstFolder, dstName)) return EINVAL;

  // No O_NOFOLLOW here: the caller's own path may lead through links. The rule against following
  // them starts below this folder.
  Fd srcDir(open(srcFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!srcDir.Ok()) return errno;
  Fd dstDir(open(dstFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dstDir.Ok()) return errno;
  struct stat srcStat {};
  if (fstatat(srcDir.Get(), srcName.c_str(), &srcStat, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  // A copy onto itself, or of a folder into its own tree, would never end or would eat its source.
  struct stat dstStat {};
  if (fstatat(dstDir.Get(), dstName.c_str(), &dstStat, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(srcStat, dstStat)) {
    return EINVAL;
  }
  // The holding folder is tested because the destination itself may not exist yet. Copying /a to
  // the existing /a gives /a/a, whose holding folder is the source, so it is refused.
  if (S_ISDIR(srcStat.st_mode) && WithinTree(srcStat, dstDir.Get())) return EINVAL;

  TreeWork work(progress);
  // Must run before Copy or Delete so that the first Step already has the full total.
  work.Count(srcDir.Get(), srcName);
  return work.Copy(srcDir.Get(), srcName, dstDir.Get(), dstName, source.string());
}

int ShellDelete(const std::filesystem::path& path, CopyProgress* progress) {
  std::filesystem::path folder;
  std::string name;
  if (!SplitTop(path, folder, name)) return EINVAL;
  Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Ok()) return errno;
  TreeWork work(progress);
  work.Count(dir.Get(), name);
  return work.Delete(dir.Get(), name, path.string());
}

// The family flag matters only for major 4: 4.10 gives "Windows_98" with it and "Windows_NT_4.0"
// without. A known major with an unlisted minor gives an empty text, while an unlisted major gives
// the packed number in the text.
std::string OsNameOf(int major, int minor, bool nineXFamily, std::uint32_t packedVersion) {
  switch (major) {
    case 3:
      return "Windows_NT_3.51";
    case 4:
      if (!nineXFamily) return "Windows_NT_4.0";
      if (minor == 0) return "Windows_95";
      if (minor == 10) return "Windows_98";
      if (minor == 90) return "Windows_Me";
      return {};
    case 5:
      if (minor == 0) return "Windows_2000";
      if (minor == 1) return "Windows_XP";
      return {};
    case 6:
      if (minor == 0) return "Windows_Vista";
      if (minor == 1) return "Windows_Vista以降";
      return {};
    default:
      return "不明 Version = " + std::to_string(packedVersion);
  }
}

std::string OsName() { return {}; }

std::string SystemErrorText(int errorNumber) {
  switch (errorNumber) {
    case EACCES:
    case EPERM:
      return "書き込みの権限がありません";
    case ENOSPC:
    case EDQUOT:
      return "ディスクの空きがありません";
    case EROFS:
      return "読み取り専用の場所です";
    case ENOTDIR:
    case EEXIST:
      return "同じ名前のファイルがあります";
    case ENOENT:
      return "見つかりません";
    case ENAMETOOLONG:
      return "名前が長すぎます";
    case EIO:
      return "読み書きのエラーです";
    default:
      return std::error_code(errorNumber, std::generic_category()).message();
  }
}

void EnsureWritableFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The name may exist without being a folder. ENOTDIR then leads SystemErrorText to the message
  // about a file of the same name.
  if (!ec && !std::filesystem::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) throw TesmaError("フォルダ " + folder.string() + " を作れません (" + SystemErrorText(ec.value()) + ")");
  // create_directories succeeds for a folder that is already there, whatever its permissions.
  // Making a file needs both write and search permission on the folder.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    throw TesmaError("フォルダ " + folder.string() + " に書き込めません (" + SystemErrorText(errno) + ")");
  }
}

std::error_code CreatePrivateFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return {};
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
  if (ec) return ec;
  // The mode is given at creation, so the folder is at no moment open to other users, as it would
  // be if created first and restricted afterwards.
  if (mkdir(folder.c_str(), 0700) == 0) return {};
  // Kept at once, because the is_directory call below may change errno.
  const int error = errno;
  // Made meanwhile by someone else: there it is.
  if (error == EEXIST && std::filesystem::is_directory(folder, ec)) return {};
  return std::error_code(error, std::generic_category());
}

}  // namespace tesma
