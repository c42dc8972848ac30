#pragma once

// The program's manual: one text file beside the program (tsm2help.txt, Shift-JIS), divided into
// chapters (大目次) by lines that begin with "■" and sections (小目次) by lines that begin with "◆".
// The reading rules and the texts the help viewer shows and reads aloud for its grid.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesma {

inline constexpr char kHelpFileName[] = "tsm2help";
inline constexpr char kHelpFileExtension[] = ".txt";

struct HelpChapter {
  std::string title;
  std::string text;
};

struct HelpSection {
  std::string title;
  std::string text;
  int chapter = 0;  // index into the chapters
};

struct HelpBook {
  std::vector<HelpChapter> chapters;
  // In file order; each is one row of the viewer's grid. A chapter without sections gets no row.
  std::vector<HelpSection> sections;
};

// The reading rules: the first line and every empty line are skipped; "■" starts a chapter (title
// trimmed at both ends); "◆" starts a section of the current chapter (title as it stands); "●" lines
// are skipped; any other line is text of the current section, or of the chapter while no section has
// started since it. Text joins with line feeds. Text before the first chapter, and a section that
// comes before any chapter, are dropped.
HelpBook ReadHelpLines(const std::vector<std::string>& lines);
// Throws TesmaError for a file that cannot be read as Shift-JIS.
HelpBook LoadHelpFile(const std::filesystem::path& file);

// What the memo shows for a grid cell: the chapter's text in column 0, the section's in column 1.
const std::string& HelpCellText(const HelpBook& book, int row, int column);
// The grid cell: the chapter title in column 0, the section title in column 1.
const std::string& HelpCellTitle(const HelpBook& book, int row, int column);

// The first announcement: "ヘルプ 大目次　" and the chapter of row 0 (the first chapter's title when the
// grid has no rows); HelpFirstReading is the same without the window's caption in front.
std::string HelpOpeningReading(const HelpBook& book);
std::string HelpFirstReading(const HelpBook& book);
// Up or Down to another row.
std::string HelpRowMoveReading(const HelpBook& book, int oldRow, int newRow, int column);
// Up on the first row or Down on the last: edge word + "大目次　" chapter or "小目次　" section.
std::string HelpEdgeReading(const HelpBook& book, std::string_view edgeWord, int row, int column);
// Left or Right: edgeWord is "ﾋﾀﾞﾘﾊｼ " or "ﾐｷﾞﾊｼ " when the move stays on its column, else empty.
std::string HelpColumnMoveReading(const HelpBook& book, std::string_view edgeWord, int row, int targetColumn);
// Coming back to the grid from the memo.
std::string HelpGridEnterReading(const HelpBook& book, int row, int column);

}  // namespace tesma
