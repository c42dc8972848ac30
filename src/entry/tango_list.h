#pragma once

// The word list in use: "単語編集" hands tango.txt to the desktop's editor, and TangoistOpen lets the
// user pick one of its words for a text row of the entry window. The file's format is in
// entry/word_list.h.

#include <string>

class QWidget;

namespace tesma {

struct AppContext;

inline constexpr char kNoWordFileText[] = "単語ファイルがありません";
inline constexpr char kNoWordDataText[] = "単語ファイルにデータがありません";

// "単語編集": an empty tango.txt is made beside the program when there is none, then the file is
// opened with the desktop's handler for it. Does not wait for the editor. Throws TesmaError when the
// file cannot be made.
void TangoEditCon(AppContext& app);

// Lets the user pick a line of tango.txt in the choice window and returns it; empty when nothing is
// to be inserted (no file or no line, both said in a box, Esc, or a blank line chosen). OpenMode and
// ReturnText are given back as they were. Throws TesmaError when the file cannot be read.
std::string TangoistOpen(AppContext& app, QWidget* parent);

}  // namespace tesma
