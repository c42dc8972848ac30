#include "store/error_log.h"

#include <cstdio>

#include "common/sjis.h"
#include "common/text_file.h"

namespace tesma {
namespace {

// Engine messages may quote text that CP932 cannot hold; the log names such a character by its code
// instead of refusing the entry.
std::string LoggableCp932(std::string_view utf8) {
  std::string text;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = NextCodePoint(utf8, i);
    if (Cp932CharLength(c) == 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      text += code;
    } else {
      AppendUtf8(text, c);
    }
  }
  return Cp932Encode(text);
}

// Every line break of the message becomes CR LF; line breaks at its end are dropped.
std::string WithCrLf(std::string_view message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.remove_suffix(1);
  std::string out;
  for (std::size_t i = 0; i < message.size(); ++i) {
    char c = message[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string ErrorLogHeading(std::string_view label, Clock::TimePoint when) {
  LocalDateTime t = ToLocal(when);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return std::string(label) + " " + stamp;
}

void AppendErrorLog(const std::filesystem::path& logFile, const Clock& clock, std::string_view label,
                    std::string_view message) {
  std::string bytes;
  std::error_code ec;
  if (std::filesystem::exists(logFile, ec)) bytes = ReadFileBytes(logFile);
  if (!bytes.empty()) {
    if (bytes.back() != '\n' && bytes.back() != '\r') bytes += "\r\n";
    bytes += "\r\n\r\n";
  }
  bytes += LoggableCp932(ErrorLogHeading(label, clock.Now()) + "\r\n" + WithCrLf(message) + "\r\n");
  WriteFileAtomic(logFile, bytes, NewFileMode::Private);
}

}  // namespace tesma
