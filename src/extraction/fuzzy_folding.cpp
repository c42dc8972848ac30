#include "extraction/fuzzy_folding.h"

#include <algorithm>
#include <cstdint>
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

// The groups compiled for the hot path: per BMP code point the group of its one-character member, and
// per first code point the longer members that start with it, longest first.
class FoldTable {
 public:
  FoldTable() : group_(0x10000, 0), multiIndex_(0x10000, 0) {
    static_assert(std::size(kGroups) < 0xFF);
    multi_.emplace_back();  // index 0: none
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
    for (auto& list : multi_)
      std::stable_sort(list.begin(), list.end(),
                       [](const Multi& a, const Multi& b) { return a.rest.size() > b.rest.size(); });
  }

  void Fold(std::string_view text, std::string& out) const {
    out.clear();
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
      const unsigned char byte = static_cast<unsigned char>(text[i]);
      if (byte < 0x80) {
        // ASCII folds only its capitals.
        out.push_back(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + ('a' - 'A')) : static_cast<char>(byte));
        ++i;
        continue;
      }
      const std::size_t begin = i;
      const char32_t c = NextCodePoint(text, i);
      if (c < 0x10000) {
        if (std::uint16_t m = multiIndex_[c]) {
          const std::string_view rest = text.substr(i);
          auto hit = std::find_if(multi_[m].begin(), multi_[m].end(),
                                  [&](const Multi& candidate) { return rest.starts_with(candidate.rest); });
          if (hit != multi_[m].end()) {
            out.append(kGroups[hit->group].folded);
            i += hit->rest.size();
            continue;
          }
        }
        if (std::uint8_t g = group_[c]) {
          out.append(kGroups[g - 1].folded);
          continue;
        }
      }
      out.append(text.substr(begin, i - begin));
    }
  }

  std::string_view FoldChar(std::string_view character) const {
    std::size_t i = 0;
    const char32_t c = NextCodePoint(character, i);
    if (i != character.size() || c >= 0x10000 || !group_[c]) return character;
    return kGroups[group_[c] - 1].folded;
  }

 private:
  struct Multi {
    std::string rest;
    std::size_t group;
  };

  void Add(std::string_view member, std::size_t g) {
    std::size_t i = 0;
    const char32_t first = NextCodePoint(member, i);
    if (i == member.size()) {
      group_[first] = static_cast<std::uint8_t>(g + 1);
      return;
    }
    std::uint16_t& index = multiIndex_[first];
    if (!index) {
      index = static_cast<std::uint16_t>(multi_.size());
      multi_.emplace_back();
    }
    multi_[index].push_back({std::string(member.substr(i)), g});
  }

  std::vector<std::uint8_t> group_;
  std::vector<std::uint16_t> multiIndex_;
  std::vector<std::vector<Multi>> multi_;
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
