/*
 * Turns the lines of a Shortcut.ini into a ShortcutIni. ParseShortcutIni goes over the same lines
 * in separate passes, because the parts end differently: the install folder and check boxes are
 * read up to the [END] line, each place's shortcuts from its section line to the first empty line,
 * and the agreement text from its heading to the last line of the file. The string views passed
 * between the helpers point into those lines and own nothing. RelativePathOf stands apart and
 * prepares paths from the file for joining to a folder.
 */
#include "setup/shortcut_ini.h"

#include <optional>
#include <string_view>

#include "common/ini.h"
#include "common/text_file.h"

namespace tesma::setup {
namespace {

enum class Section { None, Desktop, StartMenu, Programs, AppPh, Custom, KihonName, KihonOverwrite, License };

struct SectionLine {
  std::string_view text;
  Section section;
};

constexpr SectionLine kSections[] = {
    {"[デスクトップ]", Section::Desktop},
    {"[スタートメニュー]", Section::StartMenu},
    {"[プログラム]", Section::Programs},
    {"[AppPh]", Section::AppPh},
    {"[カスタム]", Section::Custom},
    {"[kihonname]", Section::KihonName},
    {"[kihon上書き]", Section::KihonOverwrite},
    {"[lisence]", Section::License},
};

constexpr std::string_view kEnd = "[END]";

// Changes A to Z only, so the bytes of Japanese characters in UTF-8, which all lie outside ASCII,
// are compared as they are.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// The whole line must match, brackets included; one trailing blank is enough to make it no
// section.
std::optional<Section> SectionOf(std::string_view line) {
  for (const SectionLine& s : kSections) {
    if (SameIgnoringCase(line, s.text)) return s.section;
  }
  return std::nullopt;
}

std::optional<int> PlaceOf(Section section) {
  switch (section) {
    case Section::Desktop:
      return static_cast<int>(ShortcutPlace::Desktop);
    case Section::StartMenu:
      return static_cast<int>(ShortcutPlace::StartMenu);
    case Section::Programs:
      return static_cast<int>(ShortcutPlace::Programs);
    default:
      return std::nullopt;
  }
}

Section SectionOfPlace(int place) {
  // In the order of ShortcutPlace, as the inverse of PlaceOf; place must be 0 to 2.
  constexpr Section kPlaces[] = {Section::Desktop, Section::StartMenu, Section::Programs};
  return kPlaces[place];
}

// Key and value split at the first "="; a line without one is all key.
std::pair<std::string_view, std::string_view> KeyValue(std::string_view line) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {line, {}};
  return {line.substr(0, eq), line.substr(eq + 1)};
}

// From the section line on, until the first empty line: lines of other sections on the way count too.
std::vector<Shortcut> ShortcutLines(const std::vector<std::string>& lines, Section section) {
  std::vector<Shortcut> shortcuts;
  std::size_t i = 0;
  while (i < lines.size() && SectionOf(lines[i]) != section) ++i;
  std::vector<std::string> folders;
  for (++i; i < lines.size() && !lines[i].empty(); ++i) {
    const std::string& line = lines[i];
    if (line.size() >= 2 && line[0] >= '1' && line[0] <= '9' && line[1] == '=') {
      // Folders pile up in line order, whatever their digit, and a shortcut takes those listed
      // above it: 1=A, a shortcut, 2=B, a shortcut gives {A} and then {A, B}.
      folders.push_back(line.substr(2));
    } else if (line.find("ShortCut") != std::string::npos) {
      std::string_view value = KeyValue(line).second;
      std::size_t comma = value.find(',');
      Shortcut s;
      s.folders = folders;
      // A value of Name,Program/x.exe gives the name Name and the target Program/x.exe; later
      // commas stay in the target. Without a comma the whole value is the name.
      s.name = std::string(value.substr(0, comma));
      if (comma != std::string_view::npos) s.target = std::string(value.substr(comma + 1));
      shortcuts.push_back(std::move(s));
    }
  }
  return shortcuts;
}

}  // namespace

ShortcutIni ParseShortcutIni(const std::vector<std::string>& lines, const std::string& customSet) {
  ShortcutIni ini;
  ini.customAllowed = customSet == "1";
  Section current = Section::None;
  for (const std::string& line : lines) {
    if (line == kEnd) break;
    if (!line.empty() && line[0] == '[') {
      // A bracketed line that is no known section leaves current unchanged, so the lines after it
      // still count for the section before.
      if (std::optional<Section> s = SectionOf(line)) current = *s;
      continue;
    }
    if (line.empty()) continue;
    auto [key, value] = KeyValue(line);
    if (current == Section::AppPh) {
      if (!ini.appFolderPath.empty()) ini.appFolderPath += '/';
      ini.appFolderPath += value;
      if (key == "0") ini.standardDestination = std::string(value);
    } else if (std::optional<int> place = PlaceOf(current)) {
      if (line.find("ChkBox") != std::string::npos) ini.checkBoxShown[*place] = value == "1";
    }
  }
  for (int place = 0; place < kShortcutPlaces; ++place) {
    ini.shortcuts[place] = ShortcutLines(lines, SectionOfPlace(place));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (SectionOf(lines[i]) != Section::License) continue;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      if (j > i + 1) ini.agreementText += "\r\n";
      ini.agreementText += lines[j];
    }
    break;
  }
  return ini;
}

ShortcutIni ReadShortcutIni(const std::filesystem::path& file) {
  return ParseShortcutIni(ReadTextLines(file), ReadSetting(file, "カスタム", "SET", ""));
}

// C:\Tools\..\App becomes Tools/App: the drive is cut off, the empty part before the first
// separator is skipped, and .. is dropped rather than resolved.
std::filesystem::path RelativePathOf(const std::string& text) {
  std::filesystem::path path;
  std::string_view rest = text;
  // A drive ("C:") names no place here: what follows it is taken under the folder it is joined to.
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    rest.remove_prefix(2);
  }
  while (!rest.empty()) {
    std::size_t cut = rest.find_first_of("\\/");
    std::string_view part = rest.substr(0, cut);
    // Nothing of the file may lead out of the folder it is joined to.
    if (!part.empty() && part != "." && part != "..") path /= std::string(part);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return path;
}

}  // namespace tesma::setup
