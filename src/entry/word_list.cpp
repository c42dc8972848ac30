/*
 * Locates the word file and reads its lines, keeping a missing file distinct from an empty one.
 */
#include "entry/word_list.h"

#include "common/editor_text.h"
#include "common/paths.h"

namespace tesma {

std::filesystem::path WordListFile(const Paths& paths) { return paths.File(kWordListFileName); }

std::optional<std::vector<std::string>> ReadWordList(const std::filesystem::path& file) {
  std::error_code ec;
  // With ec, a failed lookup counts as no file instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return ReadEditorTextLines(file);
}

}  // namespace tesma
