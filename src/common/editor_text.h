#pragma once

// Text files that the user edits with a desktop text editor (the memo handed to an external editor,
// mycalender.txt, tango.txt, the explanations the program writes into them). Linux editors open and
// save UTF-8, older files and Windows editors Shift-JIS, and UTF-8 Japanese also decodes as valid
// Shift-JIS: the bytes decide. UTF-8 when they start with a byte order mark or are valid UTF-8 holding
// other than ASCII, else Shift-JIS. The program's own files stay Shift-JIS (common/text_file).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesma {

enum class EditorEncoding { ShiftJis, Utf8, Utf8WithBom };

// The offset of the first byte that is no well-formed UTF-8 (npos when there is none), and whether any
// byte is not ASCII.
std::size_t Utf8ErrorAt(std::string_view bytes, bool& nonAscii);
// The encoding the rule above reads the bytes in.
EditorEncoding EditorEncodingOf(std::string_view bytes);

struct EditorText {
  std::string text;  // UTF-8, in the form the program's files give back (Cp932RoundTrip)
  EditorEncoding encoding = EditorEncoding::Utf8;
};
// Decodes by the rule above, the byte order mark dropped. Throws TesmaError naming the line of bytes the
// chosen encoding does not read, or of a character Shift-JIS cannot hold (what is stored must fit the
// program's Shift-JIS files).
EditorText DecodeEditorText(std::string_view bytes);
// The file's lines (CR LF, LF or CR) and its encoding. Throws TesmaError with the file name.
std::vector<std::string> ReadEditorTextLines(const std::filesystem::path& file, EditorEncoding* encoding = nullptr);

// Writes the lines atomically: in the encoding of the file that is there (its byte order mark kept), or
// as UTF-8 for a new file or one of ASCII alone. Shift-JIS lines end in CR LF as the program's files do, UTF-8 ones in
// LF as this platform's editors write them. A character the encoding cannot hold throws before anything is written.
void WriteEditorTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines);
// The same in the encoding given, whatever is there.
void WriteEditorTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                          EditorEncoding encoding);

}  // namespace tesma
