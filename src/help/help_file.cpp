/*
 * Turns the manual's lines into chapters and sections and builds the strings spoken for the
 * viewer's grid. ReadHelpLines fills a HelpBook in one pass, and the lookups and readings then
 * work on it without changing it. A grid row is an index into the sections, and the section's
 * chapter index leads to the title and text of column 0.
 */
#include "help/help_file.h"

#include "common/text.h"
#include "common/text_file.h"

namespace tesma {
namespace {

constexpr std::string_view kChapterMark = "■";
constexpr std::string_view kSectionMark = "◆";
constexpr std::string_view kHiddenMark = "●";

void AddLine(std::string& text, const std::string& line) {
  if (!text.empty()) text += '\n';
  text += line;
}

// The cell lookups return references, so the empty answer must be an object that outlives the
// call; a temporary would dangle.
const std::string& Empty() {
  static const std::string empty;
  return empty;
}

}  // namespace

HelpBook ReadHelpLines(const std::vector<std::string>& lines) {
  HelpBook book;
  // Where text goes: the open section, else the open chapter, else nowhere. It always points into the
  // last element of its vector and is set again after each push, so growth never leaves it dangling.
  std::string* target = nullptr;
  // Starting at 1 passes over the first line, so a list of one line or none gives an empty book.
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    std::string_view view = line;
    if (line.empty() || view.starts_with(kHiddenMark)) continue;
    if (view.starts_with(kChapterMark)) {
      book.chapters.push_back({Trim(view.substr(kChapterMark.size())), {}});
      target = &book.chapters.back().text;
    } else if (view.starts_with(kSectionMark)) {
      if (book.chapters.empty()) {
        target = nullptr;
        continue;
      }
      // The section belongs to the chapter pushed last: after two chapters the index is 1. No
      // section is stored before a chapter exists, so the lookups can use the index unchecked.
      book.sections.push_back(
          {std::string(view.substr(kSectionMark.size())), {}, static_cast<int>(book.chapters.size()) - 1});
      target = &book.sections.back().text;
    } else if (target) {
      AddLine(*target, line);
    }
  }
  return book;
}

HelpBook LoadHelpFile(const std::filesystem::path& file) { return ReadHelpLines(ReadTextLines(file)); }

const std::string& HelpCellText(const HelpBook& book, int row, int column) {
  if (row < 0 || row >= static_cast<int>(book.sections.size())) {
    // Without sections even row 0 is out of range, yet column 0 still yields the first chapter's
    // text, so a manual made of chapters alone has something to show.
    return row == 0 && column == 0 && !book.chapters.empty() ? book.chapters.front().text : Empty();
  }
  const HelpSection& s = book.sections[static_cast<std::size_t>(row)];
  return column == 0 ? book.chapters[static_cast<std::size_t>(s.chapter)].text : s.text;
}

const std::string& HelpCellTitle(const HelpBook& book, int row, int column) {
  if (row < 0 || row >= static_cast<int>(book.sections.size())) return Empty();
  const HelpSection& s = book.sections[static_cast<std::size_t>(row)];
  return column == 0 ? book.chapters[static_cast<std::size_t>(s.chapter)].title : s.title;
}

std::string HelpFirstReading(const HelpBook& book) {
  const std::string& title =
      book.sections.empty() && !book.chapters.empty() ? book.chapters.front().title : HelpCellTitle(book, 0, 0);
  return "大目次　" + title;
}

std::string HelpOpeningReading(const HelpBook& book) { return "ヘルプ " + HelpFirstReading(book); }

std::string HelpRowMoveReading(const HelpBook& book, int oldRow, int newRow, int column) {
  if (column == 0) return "大目次　" + HelpCellTitle(book, newRow, 0);
  // at() throws for a row outside the sections, so both rows must exist in column 1. If rows 0 and
  // 1 share a chapter and row 2 begins the next, moving 0 to 1 says just the section title, while
  // 1 to 2 says the chapter title first.
  auto chapterOf = [&](int row) { return book.sections.at(static_cast<std::size_t>(row)).chapter; };
  if (chapterOf(oldRow) == chapterOf(newRow)) return HelpCellTitle(book, newRow, 1);
  return "大目次　" + HelpCellTitle(book, newRow, 0) + " " + HelpCellTitle(book, newRow, 1);
}

std::string HelpEdgeReading(const HelpBook& book, std::string_view edgeWord, int row, int column) {
  return std::string(edgeWord) + (column == 0 ? "大目次　" : "小目次　") + HelpCellTitle(book, row, column);
}

std::string HelpColumnMoveReading(const HelpBook& book, std::string_view edgeWord, int row, int targetColumn) {
  return std::string(edgeWord) + (targetColumn == 0 ? "大目次 " : "小目次 ") + HelpCellTitle(book, row, targetColumn);
}

std::string HelpGridEnterReading(const HelpBook& book, int row, int column) {
  if (column == 1) return "小目次　" + HelpCellTitle(book, row, 1);
  return "大目次　" + HelpCellText(book, row, 0);
}

}  // namespace tesma
