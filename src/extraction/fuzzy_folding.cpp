#include "extraction/fuzzy_folding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "common/sjis.h"

namespace tesma {
namespace {

// Latin letters in four widths; digits with their full-width, kanji, circled and Roman forms and the
// formal kanji; the blanks; ASCII punctuation with its full-width form and the wider Japanese groups
// (the long vowel mark and the wave dash go with the hyphen: a lengthened sound is typed as any of them);
// kana in hiragana, katakana and half-width, small forms with their large ones, voiced kana also written
// with a separate voicing mark (either width, after a kana of any script), じ with ぢ and ず with づ, the ヴ
// forms in the ば row, and わゐゑを with the sounds written う + a small vowel.
constexpr FuzzyGroup kGroups[] = {
    {"a", "A ａ Ａ"},
    {"b", "B ｂ Ｂ"},
    {"c", "C ｃ Ｃ"},
    {"d", "D ｄ Ｄ"},
    {"e", "E ｅ Ｅ"},
    {"f", "F ｆ Ｆ"},
    {"g", "G ｇ Ｇ"},
    {"h", "H ｈ Ｈ"},
    {"i", "I ｉ Ｉ"},
    {"j", "J ｊ Ｊ"},
    {"k", "K ｋ Ｋ"},
    {"l", "L ｌ Ｌ"},
    {"m", "M ｍ Ｍ"},
    {"n", "N ｎ Ｎ"},
    {"o", "O ｏ Ｏ"},
    {"p", "P ｐ Ｐ"},
    {"q", "Q ｑ Ｑ"},
    {"r", "R ｒ Ｒ"},
    {"s", "S ｓ Ｓ"},
    {"t", "T ｔ Ｔ"},
    {"u", "U ｕ Ｕ"},
    {"v", "V ｖ Ｖ"},
    {"w", "W ｗ Ｗ"},
    {"x", "X ｘ Ｘ"},
    {"y", "Y ｙ Ｙ"},
    {"z", "Z ｚ Ｚ"},
    {"0", "０ 零"},
    {"1", "１ 一 ① Ⅰ ⅰ 壱"},
    {"2", "２ 二 ② Ⅱ ⅱ 弐"},
    {"3", "３ 三 ③ Ⅲ ⅲ 参"},
    {"4", "４ 四 ④ Ⅳ ⅳ"},
    {"5", "５ 五 ⑤ Ⅴ ⅴ 伍"},
    {"6", "６ 六 ⑥ Ⅵ ⅵ"},
    {"7", "７ 七 ⑦ Ⅶ ⅶ"},
    {"8", "８ 八 ⑧ Ⅷ ⅷ"},
    {"9", "９ 九 ⑨ Ⅸ ⅸ"},
    {" ", "　"},
    {"!", "！"},
    {"\"", "＂ “ ”"},
    {"#", "＃"},
    {"$", "＄"},
    {"%", "％"},
    {"&", "＆"},
    {"'", "＇ ‘ ’"},
    {"(", "（"},
    {")", "）"},
    {"*", "＊"},
    {"+", "＋"},
    {",", "， 、 ､"},
    {"-", "－ ー ｰ ～"},
    {".", "． 。 ｡"},
    {"/", "／"},
    {":", "："},
    {";", "；"},
    {"<", "＜"},
    {"=", "＝"},
    {">", "＞"},
    {"?", "？"},
    {"@", "＠"},
    {"[", "［ 〔"},
    {"\\", "＼ ￥ ¥"},
    {"]", "］ 〕"},
    {"^", "＾"},
    {"_", "＿"},
    {"`", "｀"},
    {"{", "｛"},
    {"|", "｜"},
    {"}", "｝"},
    {"~", "￣ ‾"},
    {"「", "『 ｢"},
    {"」", "』 ｣"},
    {"・", "･"},
    {"あ", "ア ｱ ぁ ァ ｧ"},
    {"い", "イ ｲ ぃ ィ ｨ"},
    {"う", "ウ ｳ ぅ ゥ ｩ"},
    {"え", "エ ｴ ぇ ェ ｪ"},
    {"お", "オ ｵ ぉ ォ ｫ"},
    {"か", "カ ｶ"},
    {"き", "キ ｷ"},
    {"く", "ク ｸ"},
    {"け", "ケ ｹ"},
    {"こ", "コ ｺ"},
    {"さ", "サ ｻ"},
    {"し", "シ ｼ"},
    {"す", "ス ｽ"},
    {"せ", "セ ｾ"},
    {"そ", "ソ ｿ"},
    {"た", "タ ﾀ"},
    {"ち", "チ ﾁ"},
    {"つ", "ツ ﾂ っ ッ ｯ"},
    {"て", "テ ﾃ"},
    {"と", "ト ﾄ"},
    {"な", "ナ ﾅ"},
    {"に", "ニ ﾆ"},
    {"ぬ", "ヌ ﾇ"},
    {"ね", "ネ ﾈ"},
    {"の", "ノ ﾉ"},
    {"は", "ハ ﾊ"},
    {"ひ", "ヒ ﾋ"},
    {"ふ", "フ ﾌ"},
    {"へ", "ヘ ﾍ"},
    {"ほ", "ホ ﾎ"},
    {"ま", "マ ﾏ"},
    {"み", "ミ ﾐ"},
    {"む", "ム ﾑ"},
    {"め", "メ ﾒ"},
    {"も", "モ ﾓ"},
    {"や", "ヤ ﾔ ゃ ャ ｬ"},
    {"ゆ", "ユ ﾕ ゅ ュ ｭ"},
    {"よ", "ヨ ﾖ ょ ョ ｮ"},
    {"ら", "ラ ﾗ"},
    {"り", "リ ﾘ"},
    {"る", "ル ﾙ"},
    {"れ", "レ ﾚ"},
    {"ろ", "ロ ﾛ"},
    {"わ", "ワ ﾜ ゎ ヮ うぁ うァ うｧ ウぁ ウァ ウｧ ｳぁ ｳァ ｳｧ"},
    {"ゐ", "ヰ うぃ うィ うｨ ウぃ ウィ ウｨ ｳぃ ｳィ ｳｨ"},
    {"ゑ", "ヱ うぇ うェ うｪ ウぇ ウェ ウｪ ｳぇ ｳェ ｳｪ"},
    {"を", "ヲ ｦ うぉ うォ うｫ ウぉ ウォ ウｫ ｳぉ ｳォ ｳｫ"},
    {"ん", "ン ﾝ"},
    {"が", "ガ か゛ かﾞ カ゛ カﾞ ｶ゛ ｶﾞ"},
    {"ぎ", "ギ き゛ きﾞ キ゛ キﾞ ｷ゛ ｷﾞ"},
    {"ぐ", "グ く゛ くﾞ ク゛ クﾞ ｸ゛ ｸﾞ"},
    {"げ", "ゲ け゛ けﾞ ケ゛ ケﾞ ｹ゛ ｹﾞ"},
    {"ご", "ゴ こ゛ こﾞ コ゛ コﾞ ｺ゛ ｺﾞ"},
    {"ざ", "ザ さ゛ さﾞ サ゛ サﾞ ｻ゛ ｻﾞ"},
    {"じ", "ジ し゛ しﾞ シ゛ シﾞ ｼ゛ ｼﾞ ぢ ヂ ち゛ ちﾞ チ゛ チﾞ ﾁ゛ ﾁﾞ"},
    {"ず", "ズ す゛ すﾞ ス゛ スﾞ ｽ゛ ｽﾞ づ ヅ つ゛ つﾞ ツ゛ ツﾞ ﾂ゛ ﾂﾞ"},
    {"ぜ", "ゼ せ゛ せﾞ セ゛ セﾞ ｾ゛ ｾﾞ"},
    {"ぞ", "ゾ そ゛ そﾞ ソ゛ ソﾞ ｿ゛ ｿﾞ"},
    {"だ", "ダ た゛ たﾞ タ゛ タﾞ ﾀ゛ ﾀﾞ"},
    {"で", "デ て゛ てﾞ テ゛ テﾞ ﾃ゛ ﾃﾞ"},
    {"ど", "ド と゛ とﾞ ト゛ トﾞ ﾄ゛ ﾄﾞ"},
    {"ば",
     "バ は゛ はﾞ ハ゛ ハﾞ ﾊ゛ ﾊﾞ ヴぁ ヴァ ヴｧ う゛ぁ う゛ァ う゛ｧ うﾞぁ うﾞァ うﾞｧ ウ゛ぁ ウ゛ァ ウ゛ｧ ウﾞぁ ウﾞァ "
     "ウﾞｧ ｳ゛ぁ ｳ゛ァ ｳ゛ｧ ｳﾞぁ ｳﾞァ ｳﾞｧ"},
    {"び",
     "ビ ひ゛ ひﾞ ヒ゛ ヒﾞ ﾋ゛ ﾋﾞ ヴぃ ヴィ ヴｨ う゛ぃ う゛ィ う゛ｨ うﾞぃ うﾞィ うﾞｨ ウ゛ぃ ウ゛ィ ウ゛ｨ ウﾞぃ ウﾞィ "
     "ウﾞｨ ｳ゛ぃ ｳ゛ィ ｳ゛ｨ ｳﾞぃ ｳﾞィ ｳﾞｨ"},
    {"ぶ", "ブ ふ゛ ふﾞ フ゛ フﾞ ﾌ゛ ﾌﾞ ヴ う゛ うﾞ ウ゛ ウﾞ ｳ゛ ｳﾞ"},
    {"べ",
     "ベ へ゛ へﾞ ヘ゛ ヘﾞ ﾍ゛ ﾍﾞ ヴぇ ヴェ ヴｪ う゛ぇ う゛ェ う゛ｪ うﾞぇ うﾞェ うﾞｪ ウ゛ぇ ウ゛ェ ウ゛ｪ ウﾞぇ ウﾞェ "
     "ウﾞｪ ｳ゛ぇ ｳ゛ェ ｳ゛ｪ ｳﾞぇ ｳﾞェ ｳﾞｪ"},
    {"ぼ",
     "ボ ほ゛ ほﾞ ホ゛ ホﾞ ﾎ゛ ﾎﾞ ヴぉ ヴォ ヴｫ う゛ぉ う゛ォ う゛ｫ うﾞぉ うﾞォ うﾞｫ ウ゛ぉ ウ゛ォ ウ゛ｫ ウﾞぉ ウﾞォ "
     "ウﾞｫ ｳ゛ぉ ｳ゛ォ ｳ゛ｫ ｳﾞぉ ｳﾞォ ｳﾞｫ"},
    {"ぱ", "パ は゜ はﾟ ハ゜ ハﾟ ﾊ゜ ﾊﾟ"},
    {"ぴ", "ピ ひ゜ ひﾟ ヒ゜ ヒﾟ ﾋ゜ ﾋﾟ"},
    {"ぷ", "プ ふ゜ ふﾟ フ゜ フﾟ ﾌ゜ ﾌﾟ"},
    {"ぺ", "ペ へ゜ へﾟ ヘ゜ ヘﾟ ﾍ゜ ﾍﾟ"},
    {"ぽ", "ポ ほ゜ ほﾟ ホ゜ ホﾟ ﾎ゜ ﾎﾟ"},
    {"゛", "ﾞ"},
    {"゜", "ﾟ"},
};

// Decodes the UTF-8 sequence of two or three bytes at p (the BMP, where every member lies); 0 for
// anything else (ASCII, four-byte sequences, malformed or overlong bytes), which the caller copies.
inline char32_t DecodeBmp(const unsigned char* p, const unsigned char* end, int& length) {
  const unsigned c0 = p[0];
  if ((c0 & 0xE0) == 0xC0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
    const char32_t c = ((c0 & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    length = 2;
    return c >= 0x80 ? c : 0;
  }
  if ((c0 & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
    const char32_t c = ((c0 & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    length = 3;
    return c >= 0x800 ? c : 0;
  }
  return 0;
}

// The groups compiled for the hot path. Per BMP code point, in pages of 256 (most text lies on pages
// with no member at all, kanji above all): the UTF-8 of what it folds to, whether longer members start
// with it, and whether it can continue one. The longer members per first code point, longest first.
class FoldTable {
 public:
  FoldTable() {
    pages_.fill(&empty_);
    static_assert(std::size(kGroups) < 0xFF);
    for (std::size_t g = 0; g < std::size(kGroups); ++g) {
      const std::string_view members = kGroups[g].members;
      std::size_t start = 0;
      while (start < members.size()) {
        std::size_t end = members.find(' ', start);
        if (end == std::string_view::npos) end = members.size();
        Add(members.substr(start, end - start), g);
        start = end + 1;
      }
    }
    for (auto& [first, list] : multi_)
      std::stable_sort(list.begin(), list.end(),
                       [](const Multi& a, const Multi& b) { return a.rest.size() > b.rest.size(); });
  }

  void Fold(std::string_view text, std::string& out) const {
    // No member is shorter in UTF-8 than what it folds to, so the text's length is enough; two bytes
    // more let every character be written as three.
    out.resize(text.size() + 2);
    char* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    // The character before, where a longer member may start: its code point (0 for none) and where its
    // folded form went. Longer members are looked for only at their second character, which is rare
    // in text (a voicing mark or a small vowel).
    char32_t before = 0;
    char* beforeOut = o;
    while (p < end) {
      const unsigned char byte = *p;
      if (byte < 0x80) {
        // ASCII folds only its capitals.
        *o++ = static_cast<char>(static_cast<unsigned>(byte - 'A') < 26u ? byte + ('a' - 'A') : byte);
        ++p;
        before = 0;
        continue;
      }
      int length = 1;
      const char32_t c = DecodeBmp(p, end, length);
      if (c == 0) {
        *o++ = static_cast<char>(byte);
        ++p;
        before = 0;
        continue;
      }
      const Entry& entry = (*pages_[c >> 8])[c & 0xFF];
      if ((entry.flags & kContinues) && before) [[unlikely]] {
        if (const Multi* hit = LongerMember(before, p, end)) {
          o = beforeOut;
          for (char f : hit->folded) *o++ = f;
          p += static_cast<std::ptrdiff_t>(hit->rest.size());
          before = 0;
          continue;
        }
      }
      before = c;
      beforeOut = o;
      const int foldedLength = entry.flags & kLengthMask;
      const char* from = foldedLength ? entry.bytes : reinterpret_cast<const char*>(p);
      const int written = foldedLength ? foldedLength : length;
      if (foldedLength || end - p >= 3) [[likely]] {
        std::memcpy(o, from, 3);
      } else {
        std::memcpy(o, from, static_cast<std::size_t>(length));
      }
      o += written;
      p += length;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
  }

  std::string_view FoldChar(std::string_view character) const {
    const auto* p = reinterpret_cast<const unsigned char*>(character.data());
    int length = 1;
    char32_t c = 0;
    if (character.size() == 1)
      c = p[0];
    else if (!character.empty())
      c = DecodeBmp(p, p + character.size(), length);
    const Entry* entry = c < 0x10000 ? Find(c) : nullptr;
    if (!c || !entry || static_cast<std::size_t>(length) != character.size() || !(entry->flags & kLengthMask))
      return character;
    return {entry->bytes, static_cast<std::size_t>(entry->flags & kLengthMask)};
  }

 private:
  static constexpr std::uint8_t kLengthMask = 0x03, kStartsLonger = 0x40, kContinues = 0x80;
  struct Entry {
    char bytes[3] = {};
    std::uint8_t flags = 0;  // the folded length (0: the character itself) and the two flags
  };
  using Page = std::array<Entry, 256>;
  struct Multi {
    std::string rest;
    std::string_view folded;
  };

  const Entry* Find(char32_t c) const { return &(*pages_[c >> 8])[c & 0xFF]; }
  Entry& Slot(char32_t c) {
    auto& page = owned_[c >> 8];
    if (!page) {
      page = std::make_unique<Page>();
      pages_[c >> 8] = page.get();
    }
    return (*page)[c & 0xFF];
  }

  // The longest member of two or more characters that starts with c and goes on at next; null for none.
  const Multi* LongerMember(char32_t c, const unsigned char* next, const unsigned char* end) const {
    if (!((*pages_[c >> 8])[c & 0xFF].flags & kStartsLonger)) return nullptr;
    const std::string_view rest(reinterpret_cast<const char*>(next), static_cast<std::size_t>(end - next));
    const auto& candidates = multi_.at(c);
    auto hit = std::find_if(candidates.begin(), candidates.end(),
                            [&](const Multi& candidate) { return rest.starts_with(candidate.rest); });
    return hit != candidates.end() ? &*hit : nullptr;
  }

  void Add(std::string_view member, std::size_t g) {
    std::size_t i = 0;
    const char32_t first = NextCodePoint(member, i);
    const std::string_view folded = kGroups[g].folded;
    if (i == member.size()) {
      Entry& entry = Slot(first);
      std::copy(folded.begin(), folded.end(), entry.bytes);
      entry.flags = static_cast<std::uint8_t>((entry.flags & ~kLengthMask) | folded.size());
      return;
    }
    std::size_t j = i;
    Slot(NextCodePoint(member, j)).flags |= kContinues;
    Slot(first).flags |= kStartsLonger;
    multi_[first].push_back({std::string(member.substr(i)), folded});
  }

  // Every page a code point can fall on; those without members share the empty one.
  Page empty_;
  std::array<const Page*, 256> pages_;
  std::array<std::unique_ptr<Page>, 256> owned_;
  std::map<char32_t, std::vector<Multi>> multi_;
};

const FoldTable& Table() {
  static const FoldTable table;
  return table;
}

}  // namespace

std::span<const FuzzyGroup> FuzzyGroups() { return kGroups; }

std::string FoldFuzzy(std::string_view text) {
  std::string out;
  Table().Fold(text, out);
  return out;
}

void FoldFuzzyInto(std::string_view text, std::string& out) { Table().Fold(text, out); }

std::string_view FoldFuzzyChar(std::string_view character) { return Table().FoldChar(character); }

}  // namespace tesma
