#pragma once

// External text editors: the list in EditerSet.ini beside the program, the active editor read at
// start-up, and the exchange that hands a memo to the active editor through a temporary file.
//
// EditerSet.ini (CP932, CR LF):
//   [エディタ設定]
//   EditerNo=<number of the active editor, from 1>
//   [EditerSet<k>]          one section per editor, k = 1, 2, ... in list order
//   Namae=<display name>
//   FileName=<program file name>
//   Path=<its folder; empty: the program is found through PATH>
//   Option=<item 1 for editing>,<item 2 for viewing>    ("," for none)

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.h"

namespace tesma {

inline constexpr char kEditerSetFileName[] = "EditerSet.ini";
inline constexpr char kEditerSetSection[] = "エディタ設定";
// A line holding it starts an editor when the settings window reads the file.
inline constexpr char kEditorSectionMark[] = "[EditerSet";
inline constexpr char kDefaultEditorName[] = "テキストエディタ";
inline constexpr char kMyEditFileName[] = "Myedit.exe";
inline constexpr char kMyEditName[] = "マイエディット";
inline constexpr char kMyEditOption[] = "/endesc,/ro /endesc";

enum class EditorMode { View = 1, Edit = 2 };

std::filesystem::path EditerSetFile(const Paths& paths);

// The editors as the settings window reads the file, line by line and in file order: a line holding
// "[EditerSet" starts an editor whose number is formed by the line's digits; a following
// "key=value" line with the key Namae, FileName, Path or Option fills that value with everything
// after "=". A missing file gives no editors. Throws TesmaError when the file cannot be read.
std::vector<ExternalEditor> ReadEditorList(const std::filesystem::path& file);
// Why a value cannot be registered in the list (a line break, or "[EditerSet", which would start another
// editor when the list is read again); empty when it can.
std::string EditorValueProblem(std::string_view value);
// Replaces the file with the header section naming activeNumber and one section per editor, numbered
// 1, 2, ... in the order given (their own numbers are not used). Each value is stored as start-up reads
// it (SettingValueAsRead: blanks at its ends and enclosing quotes dropped); returns the editors as
// stored. Throws TesmaError, leaving the old file whole, when it cannot be written, a value holds a
// character CP932 cannot hold, or EditorValueProblem names a problem.
std::vector<ExternalEditor> WriteEditorList(const std::filesystem::path& file, std::vector<ExternalEditor> editors,
                                            int activeNumber);

// The editor a first run sets up: "テキストエディタ", the first of the usual desktop text editors
// found in the folders of pathVariable (a PATH value), with the options that keep it a process of its
// own until its window closes. When none is found: the first of them, to be found through PATH.
ExternalEditor DefaultEditor(std::string_view pathVariable);

// Start-up (EditerSetReadCon): the active editor from EditerSet.ini into app.session.activeEditor.
// Without a number above 0 (no file, no key) the default editor becomes number 1 and is written to
// the file. Throws TesmaError naming the file and the key when EditerNo is not a whole number (the
// active editor is then none)
// or when the file cannot be written.
void EditerSetReadCon(AppContext& app);

// The program and arguments that open file in editor: the option words of the mode (item 1 of the
// options for editing, item 2 for viewing, split at blanks), then the file path as one argument. A
// ".exe" program runs through wine when wineProgram is not empty, and is then given the file as
// wine's drive Z: sees it. program is empty when the editor names no program file.
struct EditorCommand {
  std::string program;
  std::vector<std::string> arguments;
  bool operator==(const EditorCommand&) const = default;
};
EditorCommand EditorCommandOf(const ExternalEditor& editor, EditorMode mode, const std::filesystem::path& file,
                              const std::string& wineProgram);
// wine from PATH; empty when it is not installed.
std::string WineProgram();

// The exchange. Writes text to "tesma2Temp閲覧.txt" or "tesma2Temp訂正.txt" (CP932, each line
// ended by CR LF) in a folder of its own under the temporary folder (Paths::TempDirectory), starts
// the active editor on it and waits until the editor process has ended, without handling events.
// Returns the text read back (each of its lines followed by CR LF, the last one too) only when
// editing and the editor saved the file (its modification time or its bytes changed), also when it
// saved it unchanged. Returns nullopt, so that the caller keeps the text it has, when viewing, when
// the editor exits without saving, when it removed the file, and when the program cannot be
// started (no message then). The file and its folder are deleted afterwards.
// Throws TesmaError when text holds a character CP932 cannot hold or the file cannot be written
// (nothing is started then), and when the saved file is no CP932 text: the file is then kept and
// the message names it, so the edit is not lost.
std::optional<std::string> EditInExternalEditor(AppContext& app, EditorMode mode, const std::string& text);

// What opens a file for the user when the desktop cannot: a local file goes to the active editor
// (its editing options); with no editor to start, or for an address, a message says what is missing.
void OpenWithoutDesktop(AppContext& app, const std::string& target, const std::filesystem::path& file);

// The search for MyEdit: root's tree depth first, each folder's entries in the order the file system
// lists them, descending into each folder at its place in that order; the first file named
// "Myedit.exe" in any letter case. Symbolic links to folders are not followed, unreadable folders are
// passed over, and the walk gives up after maxEntries entries.
std::optional<std::filesystem::path> FindMyEdit(const std::filesystem::path& root, std::size_t maxEntries = 2'000'000);

}  // namespace tesma
