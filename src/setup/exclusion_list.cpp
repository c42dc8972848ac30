/*
 * Turns a list of names into an enciphered file and back. Writing joins the names with commas,
 * encodes them as Shift-JIS, pads and enciphers them; reading undoes these steps in reverse order
 * and splits the text again. Both directions prepare the key through KeyOf, which ReadExclusionKey
 * also calls so that an unusable key is refused when it is read from the settings.
 */
#include "setup/exclusion_list.h"

#include <nettle/blowfish.h>
#include <nettle/cbc.h>
#include <sys/random.h>

#include <cerrno>

#include "common/files.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text_file.h"

namespace tesma::setup {
namespace {

constexpr std::size_t kBlock = BLOWFISH_BLOCK_SIZE;

const std::uint8_t* Bytes(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }
std::uint8_t* Bytes(std::string& text) { return reinterpret_cast<std::uint8_t*>(text.data()); }

blowfish_ctx KeyOf(std::string_view key) {
  blowfish_ctx context;
  // The length is tested first, in bytes, so blowfish_set_key sees only keys within the limit; its
  // result 0 means a weak key.
  if (key.empty() || key.size() > BLOWFISH_MAX_KEY_SIZE || blowfish_set_key(&context, key.size(), Bytes(key)) == 0) {
    throw TesmaError("除外リストの鍵が正しくありません (1 から 56 文字で、弱い鍵でないこと)");
  }
  return context;
}

// Nettle's CBC functions call the cipher with an untyped context. These wrappers restore the type,
// since calling blowfish_encrypt through a cast function pointer would be undefined behaviour.
void Encrypt(const void* context, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
  blowfish_encrypt(static_cast<const blowfish_ctx*>(context), length, dst, src);
}
void Decrypt(const void* context, std::size_t length, std::uint8_t* dst, const std::uint8_t* src) {
  blowfish_decrypt(static_cast<const blowfish_ctx*>(context), length, dst, src);
}

TesmaError NotOurs() { return TesmaError(std::string(kExclusionFile) + " の形式が正しくありません"); }

}  // namespace

std::string ReadExclusionKey(const std::filesystem::path& setupIni) {
  std::string key = ReadSetting(setupIni, kExclusionKey);
  if (key.empty()) throw TesmaError(setupIni.string() + " に除外リストの鍵 ([除外リスト] 鍵) がありません");
  // Called only for its exception; the prepared context is dropped.
  KeyOf(key);
  return key;
}

std::string EncipherExclusionList(std::string_view listText, std::string_view key, std::string_view iv) {
  blowfish_ctx context = KeyOf(key);
  if (iv.size() != kBlock) throw TesmaError("除外リストの IV は 8 バイトです");
  std::string plain = Cp932Encode(listText);
  // The padding is never zero: 13 bytes get 3 more, 16 bytes get a full block of 8. This lets the
  // reader always take the last byte as the padding length.
  std::size_t pad = kBlock - plain.size() % kBlock;
  plain.append(pad, static_cast<char>(pad));
  std::string out(iv);
  // cbc_encrypt overwrites its IV buffer with the last cipher block, so it works on this copy
  // while out keeps the original IV at its front.
  std::string chain(iv);
  out.resize(kBlock + plain.size());
  cbc_encrypt(&context, Encrypt, kBlock, Bytes(chain), plain.size(), Bytes(out) + kBlock, Bytes(plain));
  return out;
}

std::string DecipherExclusionList(std::string_view bytes, std::string_view key) {
  blowfish_ctx context = KeyOf(key);
  // Even an empty list fills one padded block after the IV, so 16 bytes is the minimum. This also
  // keeps plain non-empty for back() and at least as long as the largest padding accepted below.
  if (bytes.size() < 2 * kBlock || bytes.size() % kBlock != 0) throw NotOurs();
  std::string chain(bytes.substr(0, kBlock));
  std::string plain(bytes.size() - kBlock, '\0');
  cbc_decrypt(&context, Decrypt, kBlock, Bytes(chain), plain.size(), Bytes(plain), Bytes(bytes) + kBlock);
  auto pad = static_cast<unsigned char>(plain.back());
  // A wrong but usable key usually ends here too, as the deciphered bytes then seldom form valid
  // padding.
  if (pad == 0 || pad > kBlock) throw NotOurs();
  for (std::size_t i = plain.size() - pad; i < plain.size(); ++i) {
    if (static_cast<unsigned char>(plain[i]) != pad) throw NotOurs();
  }
  plain.resize(plain.size() - pad);
  try {
    return Cp932Decode(plain);
  } catch (const TesmaError&) {
    throw NotOurs();
  }
}

std::vector<std::string> ExclusionNames(std::string_view listText) {
  std::vector<std::string> names;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t start = 0;
  // start may equal the size after a trailing comma; that last empty piece is dropped and the loop
  // ends. " a.ini, ,b.dat," gives "a.ini" and "b.dat".
  while (start <= listText.size()) {
    std::size_t comma = listText.find(',', start);
    std::string_view name =
        listText.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!name.empty() && blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && blank(name.back())) name.remove_suffix(1);
    if (!name.empty()) names.emplace_back(name);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return names;
}

std::vector<std::string> ReadExclusionList(const std::filesystem::path& file, std::string_view key) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    throw TesmaError(file.string() + " がありません。インストールを中止します");
  }
  return ExclusionNames(DecipherExclusionList(ReadFileBytes(file), key));
}

// Names must contain no comma, which would split them on reading, and blanks at their ends do not
// survive ExclusionNames.
void WriteExclusionList(const std::filesystem::path& file, const std::vector<std::string>& names,
                        std::string_view key) {
  std::string list;
  for (const std::string& name : names) {
    if (!list.empty()) list += ',';
    list += name;
  }
  std::string iv(kBlock, '\0');
  // A short count is treated as a failure as well, so a partly filled IV is never used.
  if (getrandom(iv.data(), iv.size(), 0) != static_cast<ssize_t>(iv.size())) {
    throw TesmaError("乱数を得られません (" + SystemErrorText(errno) + ")");
  }
  WriteFileAtomic(file, EncipherExclusionList(list, key, iv));
}

}  // namespace tesma::setup
