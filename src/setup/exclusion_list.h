#pragma once

// setupteigi.dat, the names of the user's own files that an installation never copies over: the
// comma list in Shift-JIS, enciphered with Blowfish in CBC mode. The file is the 8-byte random IV
// followed by the cipher text of the list padded to whole blocks (PKCS#7: n bytes of value n,
// 1 <= n <= 8). The key is not in the program: it is the setting [除外リスト] 鍵 of Halvex.ini beside
// the setup program, which the setup tool that writes the file reads as well.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini.h"

namespace tesma::setup {

inline constexpr char kExclusionFile[] = "setupteigi.dat";
inline constexpr char kSetupIni[] = "Halvex.ini";
inline constexpr SettingKey kExclusionKey{"除外リスト", "鍵", ""};

// The key of the setting file; throws TesmaError when the file has none or one Blowfish cannot take.
std::string ReadExclusionKey(const std::filesystem::path& setupIni);

// iv: 8 bytes (a fresh random one for each file). Throws TesmaError for a key Blowfish cannot take.
std::string EncipherExclusionList(std::string_view listText, std::string_view key, std::string_view iv);
// The deciphered comma list (UTF-8). Throws TesmaError naming the file for a file that is not one of
// ours (length, padding, text) or a key Blowfish cannot take.
std::string DecipherExclusionList(std::string_view bytes, std::string_view key);
// The names of the list: blanks around each dropped, empty ones left out.
std::vector<std::string> ExclusionNames(std::string_view listText);

// Reads and deciphers the file. Throws TesmaError when it is missing or cannot be read.
std::vector<std::string> ReadExclusionList(const std::filesystem::path& file, std::string_view key);
// Writes the file (atomically) with a random IV.
void WriteExclusionList(const std::filesystem::path& file, const std::vector<std::string>& names, std::string_view key);

}  // namespace tesma::setup
