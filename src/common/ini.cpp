#include "common/ini.h"

#include <optional>
#include <system_error>
#include <vector>

#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"

namespace tesma {
namespace {

constexpr std::size_t kMaxValueChars = 2047;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only ASCII letters fold: bytes of multi-byte UTF-8 characters are never in A-Z, so Japanese names
// (full-width letters included) compare exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The name inside "[...]" when the line opens a section.
std::optional<std::string_view> SectionOf(std::string_view line) {
  std::string_view t = TrimBlanks(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  t.remove_prefix(1);
  std::size_t end = t.find(']');
  if (end != std::string_view::npos) t = t.substr(0, end);
  return TrimBlanks(t);
}

// Whether a stored line opens a section, judged on its bytes: "[" is never the first byte of a Shift-JIS
// character, so a header whose name is no Shift-JIS still ends the section before it.
bool OpensSection(std::string_view raw) { return TrimBlanks(raw).starts_with('['); }

// The key of a "key=value" line.
std::optional<std::string_view> KeyOf(std::string_view line) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(0, eq));
}

std::string ValueOf(std::string_view line) { return SettingValueAsRead(line.substr(line.find('=') + 1)); }

// A value that the reader would change (blanks at its ends, or enclosing quotes of its own) is written
// inside quotes, so that it reads back as it was written.
std::string StoredValue(std::string_view value) {
  bool blankEnd = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
  bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  if (blankEnd || quoted) {
    std::string stored = "\"";
    stored += value;
    stored += '"';
    return stored;
  }
  return std::string(value);
}

[[noreturn]] void WriteFailure(const std::filesystem::path& file, const std::string& reason) {
  throw TesmaError(file.string() + " に書き込めません (" + reason + ")");
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// Well-formed UTF-8 gives back its own bytes when decoded and encoded again; an overlong form or a stray
// byte does not, and would be stored as another text than the one given.
bool IsWellFormedUtf8(std::string_view text) {
  std::string again;
  again.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) AppendUtf8(again, NextCodePoint(text, i));
  return again == text;
}

std::string FirstChangedChar(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    NextCodePoint(text, i);
    const std::string_view character = text.substr(at, i - at);
    if (Cp932RoundTrip(character) != character) return std::string(character);
  }
  return {};
}

// Why a section or key name could never be found again by the reader; empty when it can.
std::string NameProblem(std::string_view name) {
  if (name.empty()) return "名前がありません";
  if (TrimBlanks(name) != name) return "名前の前後に空白があります";
  if (HasLineBreak(name)) return "名前に改行があります";
  if (!IsWellFormedUtf8(name)) return "名前の文字の符号が正しくありません";
  if (!CanCp932Hold(name)) return "名前の " + FirstUnmappableChar(name) + " は Shift-JIS で書けない文字です";
  // A character CP932 holds only one way (U+301C) comes back as another one.
  if (Cp932RoundTrip(name) != name) {
    return "名前の " + FirstChangedChar(name) + " はファイルに書くと別の文字になります";
  }
  return {};
}

std::string EncodeLine(const std::filesystem::path& file, const std::string& text) {
  try {
    return Cp932Encode(text);
  } catch (const TesmaError& e) {
    WriteFailure(file, e.what());
  }
}

// A line of the file as stored (raw CP932 bytes, kept byte for byte) and as text for matching; text is
// empty for a line that is no valid CP932, which then matches nothing and is kept as it is.
struct IniLine {
  std::string raw;
  std::optional<std::string> text;
};

std::vector<IniLine> ReadIniLines(const std::filesystem::path& file) {
  std::vector<IniLine> lines;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return lines;
  std::string bytes;
  try {
    bytes = ReadFileBytes(file);
  } catch (const TesmaError& e) {
    WriteFailure(file, e.what());
  }
  for (auto& raw : SplitLines(bytes)) {
    IniLine line{std::move(raw), std::nullopt};
    try {
      line.text = Cp932Decode(line.raw);
    } catch (const TesmaError&) {
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

std::string ReadSetting(const std::filesystem::path& file, std::string_view section, std::string_view key,
                        std::string_view defaultValue) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::string(defaultValue);
  bool inSection = false;
  bool seenSection = false;
  // Line by line: a byte that is no Shift-JIS (a hand edit, a section of another program) spoils its own
  // line only, which then matches nothing. CR and LF never occur inside a CP932 character.
  for (const auto& raw : SplitLines(ReadFileBytes(file))) {
    std::string line;
    try {
      line = Cp932Decode(raw);
    } catch (const TesmaError&) {
      if (OpensSection(raw)) {
        // A section of a name that cannot be read: never the one asked for, but it ends the one before.
        if (seenSection) break;
        inSection = false;
      }
      continue;
    }
    if (auto name = SectionOf(line)) {
      // Only the first section of that name counts.
      if (seenSection) break;
      inSection = SameName(*name, section);
      seenSection = inSection;
      continue;
    }
    if (!inSection) continue;
    auto k = KeyOf(line);
    if (!k || !SameName(*k, key)) continue;
    std::string value = ValueOf(line);
    return value.empty() ? std::string(defaultValue) : value;
  }
  return std::string(defaultValue);
}

void WriteSettings(const std::filesystem::path& file, std::string_view section,
                   const std::vector<std::pair<std::string, std::string>>& entries) {
  // A line break, a "]" in a section name, or a key with "=" or beginning with "[" would make the file
  // say something else than what was written; blanks at the ends of a name, a character that comes back
  // as another one, or a value longer than the reader takes could never be read back. Such names and
  // values are refused.
  if (std::string problem = NameProblem(section); !problem.empty()) {
    WriteFailure(file, "セクション名 " + std::string(section) + ": " + problem);
  }
  if (section.find(']') != std::string_view::npos) WriteFailure(file, "セクション名に ] があります");
  for (const auto& [key, value] : entries) {
    if (std::string problem = NameProblem(key); !problem.empty()) WriteFailure(file, "キー名 " + key + ": " + problem);
    if (key.front() == '[' || key.find('=') != std::string::npos) {
      WriteFailure(file, "キー名 " + key + ": [ で始まる名前と = を含む名前は使えません");
    }
    if (HasLineBreak(value)) WriteFailure(file, "改行を含む値は書き込めません");
    if (!IsWellFormedUtf8(value)) WriteFailure(file, key + " の値の文字の符号が正しくありません");
    if (CodePointCount(value) > kMaxValueChars) {
      WriteFailure(file, key + " の値が長すぎます (" + std::to_string(kMaxValueChars) + "文字まで)");
    }
  }
  // Everything new is encoded before anything is written: a character Shift-JIS cannot hold stops here.
  std::string headerText = "[";
  headerText += section;
  headerText += ']';
  const std::string header = EncodeLine(file, headerText);
  std::vector<std::string> values;
  for (const auto& [key, value] : entries) values.push_back(EncodeLine(file, StoredValue(value)));

  std::vector<IniLine> lines = ReadIniLines(file);
  std::size_t sectionAt = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].text) continue;
    auto name = SectionOf(*lines[i].text);
    if (name && SameName(*name, section)) {
      sectionAt = i;
      break;
    }
  }
  if (sectionAt == lines.size()) {
    lines.push_back({header, std::nullopt});
    for (std::size_t e = 0; e < entries.size(); ++e) {
      lines.push_back({EncodeLine(file, entries[e].first) + "=" + values[e], std::nullopt});
    }
  } else {
    for (std::size_t e = 0; e < entries.size(); ++e) {
      std::size_t lastKeyLine = sectionAt;
      std::optional<std::size_t> found;
      for (std::size_t i = sectionAt + 1; i < lines.size(); ++i) {
        if (OpensSection(lines[i].raw)) break;
        if (!lines[i].text) continue;
        auto k = KeyOf(*lines[i].text);
        if (!k) continue;
        lastKeyLine = i;
        if (SameName(*k, entries[e].first)) {
          found = i;
          break;
        }
      }
      if (found) {
        // The key keeps its spelling in the file; "=" is never a second byte of a Shift-JIS character.
        IniLine& line = lines[*found];
        line.raw = std::string(TrimBlanks(std::string_view(line.raw).substr(0, line.raw.find('=')))) + "=" + values[e];
        line.text = Cp932Decode(line.raw);
      } else {
        std::string raw = EncodeLine(file, entries[e].first) + "=" + values[e];
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastKeyLine + 1), {raw, Cp932Decode(raw)});
      }
    }
  }
  std::string bytes;
  for (const auto& line : lines) {
    bytes += line.raw;
    bytes += "\r\n";
  }
  WriteFileAtomic(file, bytes);
}

void WriteSetting(const std::filesystem::path& file, std::string_view section, std::string_view key,
                  std::string_view value) {
  WriteSettings(file, section, {{std::string(key), std::string(value)}});
}

std::string SettingValueAsRead(std::string_view stored) {
  std::string_view v = TrimBlanks(stored);
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  std::size_t i = 0;
  for (std::size_t n = 0; n < kMaxValueChars && i < v.size(); ++n) NextCodePoint(v, i);
  return std::string(v.substr(0, i));
}

std::string NotANumberMessage(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::string_view text, std::string_view defaultValue) {
  return file.string() + " [" + std::string(section) + "] " + std::string(key) + " の値 '" + std::string(text) +
         "' は整数ではありませんので既定値 " + std::string(defaultValue) + " を使います";
}

std::filesystem::path VerIniOf(const std::filesystem::path& dataFolder) {
  const std::filesystem::path preferred = dataFolder / ver::kFile;
  std::error_code ec;
  if (std::filesystem::is_regular_file(preferred, ec)) return preferred;
  for (std::filesystem::directory_iterator it(dataFolder, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameName(it->path().filename().string(), ver::kFile) && it->is_regular_file(ec)) return it->path();
  }
  return preferred;
}

}  // namespace tesma
