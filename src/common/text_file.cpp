#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <random>

#include "common/files.h"
#include "common/sjis.h"
#include "common/tesma_error.h"

namespace tesma {

std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw TesmaError(file.string() + " を読み込めません");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw TesmaError(file.string() + " を読み込めません");
  return bytes;
}

std::string ReadTextFile(const std::filesystem::path& file) {
  std::string bytes = ReadFileBytes(file);
  try {
    return Cp932Decode(bytes);
  } catch (const TesmaError& e) {
    throw TesmaError(file.string() + ": " + e.what());
  }
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> ReadTextLines(const std::filesystem::path& file) { return SplitLines(ReadTextFile(file)); }

namespace {

// A temporary file beside the target, made with the mode a new file gets; the kernel applies the umask,
// so the program never has to change the umask to learn it.
int CreateTemporary(const std::filesystem::path& dir, const std::string& base, mode_t mode, std::string& name) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    for (int i = 0; i < 6; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
    name = ((dir.empty() ? std::filesystem::path(".") : dir) / (base + suffix)).string();
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

void WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes, NewFileMode newMode) {
  const std::string failed = file.string() + " に書き込めません";
  std::string tempName = ".";
  tempName += file.filename().string();
  tempName += ".";
  struct stat old {};
  const bool replacing = stat(file.c_str(), &old) == 0;
  const mode_t mode = newMode == NewFileMode::Private ? 0600 : 0666;
  std::string name;
  int fd = CreateTemporary(file.parent_path(), tempName, replacing ? 0600 : mode, name);
  if (fd < 0) {
    const int error = errno;
    throw TesmaError(failed + " (" + SystemErrorText(error) + ")");
  }
  // The file replaced keeps its permissions.
  if (replacing) fchmod(fd, old.st_mode & 07777);
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  int err = 0;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && std::rename(name.c_str(), file.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(name.c_str());
    throw TesmaError(failed + " (" + SystemErrorText(err) + ")");
  }
}

void WriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  std::string bytes;
  try {
    bytes = Cp932Encode(text);
  } catch (const TesmaError& e) {
    throw TesmaError(file.string() + " に書き込めません (" + e.what() + ")");
  }
  WriteFileAtomic(file, bytes);
}

}  // namespace tesma
