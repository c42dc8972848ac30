#include "common/kana.h"

#include <array>
#include <cstddef>

#include "common/sjis.h"

namespace tesma {
namespace {

bool IsHiraganaLetter(char32_t c) { return (c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E; }
bool IsKatakanaLetter(char32_t c) { return (c >= 0x30A1 && c <= 0x30F6) || c == 0x30FD || c == 0x30FE; }
// Katakana with the long vowel mark, the middle dot and the half-width forms.
bool IsKana(char32_t c) {
  return IsHiraganaLetter(c) || (c >= 0x3099 && c <= 0x309C) || (c >= 0x30A1 && c <= 0x30FE) ||
         (c >= 0xFF66 && c <= 0xFF9F);
}

template <typename Map>
std::string MapCodePoints(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = NextCodePoint(text, i);
    const char32_t mapped = map(c);
    if (mapped == c)
      out.append(text.substr(start, i - start));  // invalid bytes pass unchanged
    else
      AppendUtf8(out, mapped);
  }
  return out;
}

struct Syllable {
  std::string_view romaji;
  std::string_view kana;
};

// Every spelling of a syllable, the longest first where one begins another is not needed: the reader
// tries four letters, then three, two and one.
constexpr Syllable kSyllables[] = {
    {"a", "あ"},     {"i", "い"},     {"u", "う"},     {"e", "え"},     {"o", "お"},     {"ka", "か"},
    {"ki", "き"},    {"ku", "く"},    {"ke", "け"},    {"ko", "こ"},    {"kya", "きゃ"}, {"kyu", "きゅ"},
    {"kyo", "きょ"}, {"kye", "きぇ"}, {"ca", "か"},    {"ci", "し"},    {"cu", "く"},    {"ce", "せ"},
    {"co", "こ"},    {"qa", "くぁ"},  {"qi", "くぃ"},  {"qe", "くぇ"},  {"qo", "くぉ"},  {"ga", "が"},
    {"gi", "ぎ"},    {"gu", "ぐ"},    {"ge", "げ"},    {"go", "ご"},    {"gya", "ぎゃ"}, {"gyu", "ぎゅ"},
    {"gyo", "ぎょ"}, {"sa", "さ"},    {"si", "し"},    {"shi", "し"},   {"su", "す"},    {"se", "せ"},
    {"so", "そ"},    {"sha", "しゃ"}, {"shu", "しゅ"}, {"she", "しぇ"}, {"sho", "しょ"}, {"sya", "しゃ"},
    {"syu", "しゅ"}, {"sye", "しぇ"}, {"syo", "しょ"}, {"za", "ざ"},    {"zi", "じ"},    {"zu", "ず"},
    {"ze", "ぜ"},    {"zo", "ぞ"},    {"ja", "じゃ"},  {"ji", "じ"},    {"ju", "じゅ"},  {"je", "じぇ"},
    {"jo", "じょ"},  {"jya", "じゃ"}, {"jyu", "じゅ"}, {"jye", "じぇ"}, {"jyo", "じょ"}, {"zya", "じゃ"},
    {"zyu", "じゅ"}, {"zye", "じぇ"}, {"zyo", "じょ"}, {"ta", "た"},    {"ti", "ち"},    {"chi", "ち"},
    {"tu", "つ"},    {"tsu", "つ"},   {"te", "て"},    {"to", "と"},    {"cha", "ちゃ"}, {"chu", "ちゅ"},
    {"che", "ちぇ"}, {"cho", "ちょ"}, {"tya", "ちゃ"}, {"tyu", "ちゅ"}, {"tye", "ちぇ"}, {"tyo", "ちょ"},
    {"cya", "ちゃ"}, {"cyu", "ちゅ"}, {"cye", "ちぇ"}, {"cyo", "ちょ"}, {"tsa", "つぁ"}, {"tsi", "つぃ"},
    {"tse", "つぇ"}, {"tso", "つぉ"}, {"thi", "てぃ"}, {"thu", "てゅ"}, {"twu", "とぅ"}, {"da", "だ"},
    {"di", "ぢ"},    {"du", "づ"},    {"dzu", "づ"},   {"de", "で"},    {"do", "ど"},    {"dya", "ぢゃ"},
    {"dyu", "ぢゅ"}, {"dyo", "ぢょ"}, {"dhi", "でぃ"}, {"dhu", "でゅ"}, {"dwu", "どぅ"}, {"na", "な"},
    {"ni", "に"},    {"nu", "ぬ"},    {"ne", "ね"},    {"no", "の"},    {"nya", "にゃ"}, {"nyu", "にゅ"},
    {"nye", "にぇ"}, {"nyo", "にょ"}, {"ha", "は"},    {"hi", "ひ"},    {"hu", "ふ"},    {"fu", "ふ"},
    {"he", "へ"},    {"ho", "ほ"},    {"hya", "ひゃ"}, {"hyu", "ひゅ"}, {"hye", "ひぇ"}, {"hyo", "ひょ"},
    {"fa", "ふぁ"},  {"fi", "ふぃ"},  {"fe", "ふぇ"},  {"fo", "ふぉ"},  {"fyu", "ふゅ"}, {"ba", "ば"},
    {"bi", "び"},    {"bu", "ぶ"},    {"be", "べ"},    {"bo", "ぼ"},    {"bya", "びゃ"}, {"byu", "びゅ"},
    {"bye", "びぇ"}, {"byo", "びょ"}, {"pa", "ぱ"},    {"pi", "ぴ"},    {"pu", "ぷ"},    {"pe", "ぺ"},
    {"po", "ぽ"},    {"pya", "ぴゃ"}, {"pyu", "ぴゅ"}, {"pye", "ぴぇ"}, {"pyo", "ぴょ"}, {"ma", "ま"},
    {"mi", "み"},    {"mu", "む"},    {"me", "め"},    {"mo", "も"},    {"mya", "みゃ"}, {"myu", "みゅ"},
    {"mye", "みぇ"}, {"myo", "みょ"}, {"ya", "や"},    {"yu", "ゆ"},    {"ye", "いぇ"},  {"yo", "よ"},
    {"ra", "ら"},    {"ri", "り"},    {"ru", "る"},    {"re", "れ"},    {"ro", "ろ"},    {"rya", "りゃ"},
    {"ryu", "りゅ"}, {"rye", "りぇ"}, {"ryo", "りょ"}, {"wa", "わ"},    {"wi", "うぃ"},  {"we", "うぇ"},
    {"wo", "を"},    {"va", "ゔぁ"},  {"vi", "ゔぃ"},  {"vu", "ゔ"},    {"ve", "ゔぇ"},  {"vo", "ゔぉ"},
    {"xa", "ぁ"},    {"xi", "ぃ"},    {"xu", "ぅ"},    {"xe", "ぇ"},    {"xo", "ぉ"},    {"la", "ぁ"},
    {"li", "ぃ"},    {"lu", "ぅ"},    {"le", "ぇ"},    {"lo", "ぉ"},    {"xya", "ゃ"},   {"xyu", "ゅ"},
    {"xyo", "ょ"},   {"lya", "ゃ"},   {"lyu", "ゅ"},   {"lyo", "ょ"},   {"xtu", "っ"},   {"ltu", "っ"},
    {"xtsu", "っ"},  {"ltsu", "っ"},  {"xwa", "ゎ"},   {"lwa", "ゎ"},   {"xka", "ゕ"},   {"xke", "ゖ"},
};

const Syllable* SyllableAt(std::string_view letters, std::size_t i) {
  for (std::size_t length = 4; length >= 1; --length) {
    if (i + length > letters.size()) continue;
    const std::string_view part = letters.substr(i, length);
    for (const Syllable& s : kSyllables)
      if (s.romaji == part) return &s;
  }
  return nullptr;
}

bool IsVowel(char c) { return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o'; }
bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

// A letter of the romaji reader: ASCII or full-width letters as lower-case ASCII, the vowels with a
// macron or circumflex as the vowel followed by '^' (a long vowel), the hyphens as '-'. 0 for any
// other character.
char RomajiLetterOf(char32_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return static_cast<char>(c);
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char>(c - 0xFF21 + 'a');
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char>(c - 0xFF41 + 'a');
  if (c == '\'' || c == 0x2019) return '\'';
  if (c == '-' || c == 0xFF0D || c == 0x2212 || c == 0x2010) return '-';
  return 0;
}

// The vowel of a macron or circumflex letter, 0 for any other.
char LongVowelOf(char32_t c) {
  switch (c) {
    case 0x0101:
    case 0x0100:
    case 0x00E2:
    case 0x00C2:
      return 'a';
    case 0x012B:
    case 0x012A:
    case 0x00EE:
    case 0x00CE:
      return 'i';
    case 0x016B:
    case 0x016A:
    case 0x00FB:
    case 0x00DB:
      return 'u';
    case 0x0113:
    case 0x0112:
    case 0x00EA:
    case 0x00CA:
      return 'e';
    case 0x014D:
    case 0x014C:
    case 0x00F4:
    case 0x00D4:
      return 'o';
    default:
      return 0;
  }
}

// Hepburn writes a long o as おう and a long e as えい; the others repeat the vowel.
std::string_view LengtheningOf(char vowel) {
  switch (vowel) {
    case 'a':
      return "あ";
    case 'i':
      return "い";
    case 'u':
      return "う";
    case 'e':
      return "い";
    default:
      return "う";
  }
}

// Letters already lowered, long vowels marked by a following '^'. Returns false when some letter
// spells nothing.
bool AppendKanaOf(std::string_view letters, std::string& out) {
  std::size_t i = 0;
  while (i < letters.size()) {
    const char c = letters[i];
    const char next = i + 1 < letters.size() ? letters[i + 1] : '\0';
    if (c == '^') {
      // A long vowel mark that follows no vowel.
      return false;
    }
    if (c == '-') {
      out += "ー";
      ++i;
      continue;
    }
    if (c == '\'') {
      ++i;  // a separator, as in ken'i
      continue;
    }
    if (c == 'n' && !IsVowel(next) && next != 'y') {
      // ん: nn, n', n before a consonant and n at the end. Hepburn's nn before a vowel (onna) is ん
      // and a syllable of n.
      out += "ん";
      if (next == 'n') {
        const char after = i + 2 < letters.size() ? letters[i + 2] : '\0';
        i += IsVowel(after) || after == 'y' ? 1 : 2;
      } else {
        i += next == '\'' ? 2 : 1;
      }
      continue;
    }
    if (c == 'm' && (next == 'b' || next == 'p' || next == 'm')) {
      out += "ん";  // Hepburn's shimbun, sammai
      ++i;
      continue;
    }
    if (IsLetter(c) && !IsVowel(c) && (next == c || (c == 't' && next == 'c'))) {
      out += "っ";
      ++i;
      continue;
    }
    const Syllable* s = SyllableAt(letters, i);
    if (!s) return false;
    out += s->kana;
    i += s->romaji.size();
    if (i < letters.size() && letters[i] == '^') {
      out += LengtheningOf(s->romaji.back());
      ++i;
    }
  }
  return true;
}

bool IsPatternCharacter(char32_t c) {
  return (c >= '0' && c <= '9') || c == '(' || c == ')' || c == '|' || c == '^' || c == '$' || c == '.' || c == '*' ||
         c == '+' || c == '?' || c == '{' || c == '}' || c == ',';
}

// Adds the letter form of c to letters; false for a character of no romaji.
bool AddRomajiLetter(char32_t c, std::string& letters) {
  if (const char vowel = LongVowelOf(c)) {
    letters.push_back(vowel);
    letters.push_back('^');
    return true;
  }
  if (const char letter = RomajiLetterOf(c)) {
    letters.push_back(letter);
    return true;
  }
  return false;
}

}  // namespace

std::string KatakanaOf(std::string_view text) {
  return MapCodePoints(text, [](char32_t c) { return IsHiraganaLetter(c) ? c + 0x60 : c; });
}

std::string HiraganaOf(std::string_view text) {
  return MapCodePoints(text, [](char32_t c) { return IsKatakanaLetter(c) ? c - 0x60 : c; });
}

std::optional<std::string> RomajiToKana(std::string_view romaji) {
  std::string letters;
  bool anyLetter = false;
  for (std::size_t i = 0; i < romaji.size();) {
    const char32_t c = NextCodePoint(romaji, i);
    if (!AddRomajiLetter(c, letters)) return std::nullopt;
    anyLetter = anyLetter || IsLetter(letters.back()) || letters.back() == '^';
  }
  std::string kana;
  if (!anyLetter || !AppendKanaOf(letters, kana)) return std::nullopt;
  return kana;
}

std::optional<std::string> ReadingConditionOf(std::string_view condition) {
  std::string out;
  std::string letters;
  bool anyKana = false;
  auto flush = [&] {
    if (letters.empty()) return true;
    const bool spelled = AppendKanaOf(letters, out);
    anyKana = anyKana || letters.find_first_not_of("-'") != std::string::npos;
    letters.clear();
    return spelled;
  };
  for (std::size_t i = 0; i < condition.size();) {
    const std::size_t start = i;
    const char32_t c = NextCodePoint(condition, i);
    // '^' is the pattern's anchor, not a long vowel, when it stands alone.
    if (c != '^' && AddRomajiLetter(c, letters)) continue;
    if (!flush()) return std::nullopt;
    if (IsKana(c)) {
      anyKana = true;
    } else if (!IsPatternCharacter(c)) {
      return std::nullopt;
    }
    out.append(condition.substr(start, i - start));
  }
  if (!flush() || !anyKana) return std::nullopt;
  return out;
}

}  // namespace tesma
