#include "entry/external_editor.h"

#include <unistd.h>

#include <QStandardPaths>
#include <QString>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "common/editor_text.h"
#include "common/files.h"
#include "common/ini.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "common/text_file.h"

namespace tesma {
namespace {

namespace fs = std::filesystem;

struct Candidate {
  const char* program;
  // Each of these hands a file to a window it already has open and exits at once, unless told to
  // stay a process of its own; the exchange waits for the process, so the options keep it.
  const char* option;
};

constexpr Candidate kDesktopEditors[] = {
    {"gnome-text-editor", "--standalone,--standalone"},
    {"gedit", "--standalone,--standalone"},
    {"mousepad", "--disable-server,--disable-server"},
    {"kate", "--block,--block"},
    {"pluma", ","},
    {"xed", ","},
    {"featherpad", "--standalone,--standalone"},
};

// The folder depth at which the MyEdit search stops descending; deeper trees are loops or damage.
constexpr std::size_t kMaxSearchDepth = 128;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool IsExe(std::string_view fileName) {
  return fileName.size() > 4 && SameIgnoringCase(fileName.substr(fileName.size() - 4), ".exe");
}

// The number formed by the digits of a line; 0 when it has none or they make no int.
int DigitsNumber(std::string_view line) {
  std::string digits;
  for (char c : line) {
    if (c >= '0' && c <= '9') digits += c;
  }
  int number = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), number);
  return number;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// A folder written the Windows way (a file carried over from there, or one for wine) keeps its "\".
std::string ProgramPathOf(const ExternalEditor& editor) {
  const std::string& folder = editor.path;
  if (folder.empty()) return editor.fileName;
  if (folder.back() == '/' || folder.back() == '\\') return folder + editor.fileName;
  bool windowsStyle = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
  return folder + (windowsStyle ? "\\" : "/") + editor.fileName;
}

// wine's default drive Z: is the root of the file system.
std::string WineDrivePath(const fs::path& file) { return "Z:" + ReplaceAll(file.string(), "/", "\\"); }

bool IsExecutableFile(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec) && access(file.c_str(), X_OK) == 0;
}

// A folder of the exchange's own, so that no other user of the temporary folder can put a file or a
// link where the exchange writes, and two exchanges never meet. Removed with its contents at the end
// unless it has to be kept.
class ExchangeFolder {
 public:
  explicit ExchangeFolder(const fs::path& base) {
    std::string pattern = (base / "tesma2-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
      throw TesmaError(base.string() + " に一時フォルダを作れません (" + std::strerror(errno) + ")");
    }
    path_ = name.data();
  }
  ~ExchangeFolder() {
    if (keep_) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ExchangeFolder(const ExchangeFolder&) = delete;
  ExchangeFolder& operator=(const ExchangeFolder&) = delete;

  const fs::path& Path() const { return path_; }
  void Keep() { keep_ = true; }

 private:
  fs::path path_;
  bool keep_ = false;
};

}  // namespace

fs::path EditerSetFile(const Paths& paths) { return paths.File(kEditerSetFileName); }

std::vector<ExternalEditor> ReadEditorList(const fs::path& file) {
  std::vector<ExternalEditor> editors;
  std::error_code ec;
  if (!fs::exists(file, ec)) return editors;
  for (const std::string& line : ReadTextLines(file)) {
    if (line.find(kEditorSectionMark) != std::string::npos) {
      ExternalEditor editor;
      editor.number = DigitsNumber(line);
      editors.push_back(std::move(editor));
      continue;
    }
    std::size_t eq = line.find('=');
    if (editors.empty() || eq == std::string::npos) continue;
    std::string key = Trim(std::string_view(line).substr(0, eq));
    std::string value = line.substr(eq + 1);
    ExternalEditor& editor = editors.back();
    if (key == "Namae") {
      editor.name = std::move(value);
    } else if (key == "FileName") {
      editor.fileName = std::move(value);
    } else if (key == "Path") {
      editor.path = std::move(value);
    } else if (key == "Option") {
      editor.option = std::move(value);
    }
  }
  return editors;
}

std::string EditorValueProblem(std::string_view value) {
  // A line break, or the mark that starts an editor in the settings window's reading, would make the
  // file say something else than what was registered.
  if (value.find_first_of("\r\n") != std::string_view::npos) return "改行を含む設定があります";
  if (value.find(kEditorSectionMark) != std::string_view::npos) {
    return std::string(value) + ": 「" + kEditorSectionMark + "」を含む設定は登録できません";
  }
  return {};
}

std::vector<ExternalEditor> WriteEditorList(const fs::path& file, std::vector<ExternalEditor> editors,
                                            int activeNumber) {
  std::vector<std::string> lines = {std::string("[") + kEditerSetSection + "]",
                                    "EditerNo=" + std::to_string(activeNumber)};
  for (std::size_t i = 0; i < editors.size(); ++i) {
    ExternalEditor& e = editors[i];
    for (std::string* value : {&e.name, &e.fileName, &e.path, &e.option}) {
      // Stored as start-up reads it, so the list and the editor in use never differ.
      *value = SettingValueAsRead(*value);
      if (std::string problem = EditorValueProblem(*value); !problem.empty()) {
        throw TesmaError(file.string() + " に書き込めません (" + problem + ")");
      }
    }
    lines.push_back("[EditerSet" + std::to_string(i + 1) + "]");
    lines.push_back("Namae=" + e.name);
    lines.push_back("FileName=" + e.fileName);
    lines.push_back("Path=" + e.path);
    lines.push_back("Option=" + e.option);
  }
  WriteTextLines(file, lines);
  return editors;
}

ExternalEditor DefaultEditor(std::string_view pathVariable) {
  ExternalEditor editor;
  editor.number = 1;
  editor.name = kDefaultEditorName;
  std::vector<std::string> folders;
  std::size_t start = 0;
  while (start <= pathVariable.size()) {
    std::size_t end = pathVariable.find(':', start);
    if (end == std::string_view::npos) end = pathVariable.size();
    // An empty entry means the current folder, which is no place to look for a desktop program.
    if (end > start) folders.emplace_back(pathVariable.substr(start, end - start));
    start = end + 1;
  }
  for (const Candidate& candidate : kDesktopEditors) {
    for (const std::string& folder : folders) {
      if (IsExecutableFile(fs::path(folder) / candidate.program)) {
        editor.fileName = candidate.program;
        editor.path = folder;
        editor.option = candidate.option;
        return editor;
      }
    }
  }
  editor.fileName = kDesktopEditors[0].program;
  editor.option = kDesktopEditors[0].option;
  return editor;
}

void EditerSetReadCon(AppContext& app) {
  const fs::path file = EditerSetFile(app.paths);
  ExternalEditor& active = app.session.activeEditor;
  active = {};
  const std::string numberText = ReadSetting(file, kEditerSetSection, "EditerNo", "0");
  int number = 0;
  try {
    number = ToInt(numberText);
  } catch (const TesmaError&) {
    throw TesmaError(file.string() + " [" + kEditerSetSection + "] EditerNo の値 '" + numberText +
                     "' は整数ではありませんので、エディタを使えません。エディタの設定で選び直してください");
  }
  if (number <= 0) {
    const char* pathVariable = std::getenv("PATH");
    active = DefaultEditor(pathVariable ? pathVariable : "");
    WriteSetting(file, kEditerSetSection, "EditerNo", "1");
    WriteSettings(file, "EditerSet1",
                  {{"Namae", active.name},
                   {"FileName", active.fileName},
                   {"Path", active.path},
                   {"Option", active.option.empty() ? "," : active.option}});
    return;
  }
  const std::string section = "EditerSet" + std::to_string(number);
  active.number = number;
  active.name = ReadSetting(file, section, "Namae", "");
  active.fileName = ReadSetting(file, section, "FileName", "");
  active.path = ReadSetting(file, section, "Path", "");
  active.option = ReadSetting(file, section, "Option", "");
}

EditorCommand EditorCommandOf(const ExternalEditor& editor, EditorMode mode, const fs::path& file,
                              const std::string& wineProgram) {
  EditorCommand command;
  if (editor.fileName.empty()) return command;
  std::vector<std::string> words = Words(FieldOf(editor.option, mode == EditorMode::Edit ? 1 : 2));
  const std::string program = ProgramPathOf(editor);
  if (IsExe(editor.fileName) && !wineProgram.empty()) {
    command.program = wineProgram;
    command.arguments.push_back(program);
    command.arguments.insert(command.arguments.end(), words.begin(), words.end());
    command.arguments.push_back(WineDrivePath(file));
    return command;
  }
  command.program = program;
  command.arguments = std::move(words);
  command.arguments.push_back(file.string());
  return command;
}

std::string WineProgram() { return QStandardPaths::findExecutable(QStringLiteral("wine")).toStdString(); }

std::optional<std::string> EditInExternalEditor(AppContext& app, EditorMode mode, const std::string& text) {
  ExchangeFolder folder(Paths::TempDirectory());
  const fs::path file =
      folder.Path() / (std::string("tesma2Temp") + (mode == EditorMode::View ? "閲覧" : "訂正") + ".txt");
  // What comes back is stored, and what is stored must fit the program's Shift-JIS files.
  if (std::string bad = FirstUnmappableChar(text); !bad.empty()) {
    throw TesmaError(file.string() + " に書き込めません (「" + bad + "」は Shift-JIS にない文字です)");
  }
  const std::string wine = WineProgram();
  const EditorCommand command = EditorCommandOf(app.session.activeEditor, mode, file, wine);
  // This platform's editors read UTF-8; a Windows editor run through wine reads the Windows code page.
  const bool throughWine = !wine.empty() && command.program == wine;
  WriteEditorTextLines(file, SplitLines(text), throughWine ? EditorEncoding::ShiftJis : EditorEncoding::Utf8);
  const std::string written = ReadFileBytes(file);
  const Clock::TimePoint writtenAt = FileDate(file);

  if (command.program.empty() || !app.shell.Run(command.program, command.arguments, 2)) return std::nullopt;
  if (mode == EditorMode::View) return std::nullopt;

  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  // A save within the file system's clock tick leaves the time as it was; the bytes still tell.
  if (FileDate(file) == writtenAt && ReadFileBytes(file) == written) return std::nullopt;
  std::vector<std::string> lines;
  try {
    lines = ReadEditorTextLines(file);
  } catch (const TesmaError& error) {
    folder.Keep();
    throw TesmaError("エディタで保存されたテキストを読み込めません。" + file.string() + " に残してあります (" +
                     error.what() + ")");
  }
  std::string result;
  for (const std::string& line : lines) result += line + "\r\n";
  return result;
}

std::optional<fs::path> FindMyEdit(const fs::path& root, std::size_t maxEntries) {
  constexpr auto kOptions = fs::directory_options::skip_permission_denied;
  std::error_code ec;
  std::vector<fs::directory_iterator> stack;
  stack.emplace_back(root, kOptions, ec);
  if (ec) return std::nullopt;
  std::size_t seen = 0;
  while (!stack.empty()) {
    fs::directory_iterator& it = stack.back();
    if (it == fs::directory_iterator()) {
      stack.pop_back();
      continue;
    }
    const fs::directory_entry entry = *it;
    // A folder that fails half-way is left with what it gave.
    if (it.increment(ec); ec) {
      it = fs::directory_iterator();
      ec.clear();
    }
    if (++seen > maxEntries) return std::nullopt;
    const bool link = entry.is_symlink(ec);
    if (!link && entry.is_directory(ec)) {
      if (stack.size() < kMaxSearchDepth) {
        fs::directory_iterator sub(entry.path(), kOptions, ec);
        if (!ec) stack.push_back(std::move(sub));
      }
      continue;
    }
    if (SameIgnoringCase(entry.path().filename().string(), kMyEditFileName) && entry.is_regular_file(ec)) {
      return entry.path();
    }
  }
  return std::nullopt;
}

void OpenWithoutDesktop(AppContext& app, const std::string& target, const std::filesystem::path& file) {
  std::error_code ec;
  if (!file.empty() && std::filesystem::is_regular_file(file, ec)) {
    const EditorCommand command = EditorCommandOf(app.session.activeEditor, EditorMode::Edit, file, WineProgram());
    if (!command.program.empty() && app.shell.Run(command.program, command.arguments, 0)) return;
    app.dialogs.Message("ファイル " + file.string() +
                        " を開くプログラムがありません。xdg-utils とテキストエディタを入れるか、エディタの設定で"
                        "エディタを選んでください");
    return;
  }
  app.dialogs.Message(target + " を開くプログラムがありません。xdg-utils を入れてください");
}

}  // namespace tesma
