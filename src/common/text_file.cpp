#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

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

void WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes) {
  const std::string failed = file.string() + " に書き込めません";
  std::filesystem::path dir = file.parent_path();
  std::string tempName = ".";
  tempName += file.filename().string();
  tempName += ".XXXXXX";
  std::string pattern = (dir.empty() ? std::filesystem::path(".") : dir) / tempName;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) throw TesmaError(failed + " (" + std::strerror(errno) + ")");
  struct stat old {};
  if (stat(file.c_str(), &old) == 0) {
    fchmod(fd, old.st_mode & 07777);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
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
  if (err == 0 && std::rename(name.data(), file.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(name.data());
    throw TesmaError(failed + " (" + std::strerror(err) + ")");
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
