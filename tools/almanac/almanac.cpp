/*
 * Calculates a Japanese almanac for a range of years, giving each day its lunar date, 六曜, 干支, 雑節
 * and 選日 as text. ComputeEphemeris finds the instants of new moons and solar longitudes,
 * BuildLunarMonths turns them into numbered months, and BuildAlmanac combines both into days. An
 * Event carries its calculated instant and a JST day number; an override moves the day number and
 * leaves the instant. Event overrides must therefore be applied before BuildAlmanac and item
 * overrides after it, as GenerateAlmanac does. FindFragileEvents rebuilds the almanac with single
 * events moved, to show which days depend on a close call.
 */
#include "almanac.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "astronomy.h"
#include "calender_file.h"
#include "common/tesma_error.h"
#include "common/text_file.h"

namespace tesma::almanac {
namespace {

constexpr std::array<const char*, 10> kStems = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
constexpr std::array<const char*, 12> kBranches = {"子", "丑", "寅", "卯", "辰", "巳",
                                                   "午", "未", "申", "酉", "戌", "亥"};
constexpr int kStemBoshin = 4;  // 戊
constexpr int kStemKi = 9;      // 癸
constexpr int kBranchUshi = 1;  // 丑

// The 24 terms from 0°, in steps of 15°.
constexpr std::array<const char*, 24> kTermNames = {"春分", "清明", "穀雨", "立夏", "小満", "芒種", "夏至", "小暑",
                                                    "大暑", "立秋", "処暑", "白露", "秋分", "寒露", "霜降", "立冬",
                                                    "小雪", "大雪", "冬至", "小寒", "大寒", "立春", "雨水", "啓蟄"};
constexpr int kShunbun = 0, kRikka = 45, kRisshu = 135, kShubun = 180, kRitto = 225, kToji = 270, kRisshun = 315;
constexpr int kNyubai = 80, kHangesho = 100;
// Each 土用 starts 18° before the 節 that ends it: 297 + 18 is 315, 立春.
constexpr std::array<int, 4> kDoyoLongitudes = {297, 27, 117, 207};  // winter, spring, summer, autumn
constexpr int kSummerDoyo = 117;

const char* const kRokuyo[6] = {"大安", "赤口", "先勝", "友引", "先負", "仏滅"};

// The order in which several 雑節 of one day are written.
const std::vector<std::string> kZassetsuOrder = {"節分",     "彼岸入り", "彼岸中日",  "彼岸明け", "社日",
                                                 "八十八夜", "入梅",     "半夏生",    "土用入り", "土用の丑",
                                                 "土用明け", "二百十日", "二百二十日"};

// The position of a name is its index in Day::items. BuildAlmanac fills the items by number and
// ApplyItemOverrides writes them by position here, so both must change together.
const char* const kItemFields[6] = {"雑節", "六曜", "旧暦月", "旧暦日", "干支", "選日"};

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += kItemSeparator;
    out += p;
  }
  return out;
}

// Follows the window of ComputeEphemeris. It lets ApplyEventOverrides pass over an override for
// other years, yet fail on one inside the window that matches no event.
bool DayNumberInRange(const Ephemeris& e, int dayNumber) {
  return dayNumber >= DayNumber(e.firstYear - 1, 10, 1) && dayNumber <= DayNumber(e.lastYear + 2, 1, 31);
}

// Looks up solar events by longitude and year, and finds the 節 that governs a day. It copies the
// day numbers when built, so overrides must be in place by then. It also keeps pointers into the
// solar list of the Ephemeris, which must outlive it and stay unchanged meanwhile.
class SolarIndex {
 public:
  explicit SolarIndex(const Ephemeris& e) {
    for (const auto& ev : e.solar) byKey_[{ev.degrees, ev.year}] = ev.dayNumber;
    for (const auto& ev : e.solar)
      if (IsSetsu(ev.degrees)) setsu_.push_back(&ev);
  }
  // The JST date on which the Sun reaches degrees in the given year's search.
  int Day(int degrees, int year) const {
    auto it = byKey_.find({degrees, year});
    if (it == byKey_.end())
      throw TesmaError("太陽黄経 " + std::to_string(degrees) + "° (" + std::to_string(year) +
                       ") が計算範囲にありません");
    return it->second;
  }
  // Gives the whole event, because ShanichiDay needs the instant as well as the day; null when the
  // event was not calculated.
  const Event* Solar(const Ephemeris& e, int degrees, int year) const {
    for (const auto& ev : e.solar)
      if (ev.degrees == degrees && ev.year == year) return &ev;
    return nullptr;
  }
  // 節月 of a day: 1 from 立春, 2 from 啓蟄, … 12 from 小寒; the day of a 節 already belongs to it.
  int SekkiMonth(int dayNumber) const {
    // upper_bound steps past a 節 that falls on the day itself, so the entry before the result is
    // the latest 節 on or before the day. This needs the events in ascending order of day.
    auto after = std::upper_bound(setsu_.begin(), setsu_.end(), dayNumber,
                                  [](int day, const Event* ev) { return day < ev->dayNumber; });
    if (after == setsu_.begin()) throw TesmaError(DateText(dayNumber) + " の節月が計算範囲にありません");
    int k = (*(after - 1))->degrees / 15;  // 21 立春, 23 啓蟄, 1 清明, … 19 小寒
    // A 節 has an odd k, so k - 21 is even and the division is exact. For 清明 k is 1: -20 / 2 is
    // -10, adding 12 gives 2, and the month is 3. The 12 is needed because % keeps the minus sign.
    return ((k - 21) / 2 % 12 + 12) % 12 + 1;
  }

 private:
  std::map<std::pair<int, int>, int> byKey_;
  std::vector<const Event*> setsu_;
};

int StemOf(int kanshi) { return kanshi % 10; }
int BranchOf(int kanshi) { return kanshi % 12; }

// The 戊 day nearest to the equinox day; for a 癸 equinox day, five days from either, the earlier one
// when the instant falls before noon JST and the later one otherwise.
int ShanichiDay(const Event& equinox) {
  int day = equinox.dayNumber;
  // Days forward to the next 戊, from 0 to 9. Stem 2 gives 2, so the day is two later; stem 8 gives
  // 6, so the 戊 four days back is nearer. Only stem 9 gives 5, the tie.
  int forward = ((kStemBoshin - StemOf(DayKanshiIndex(day))) % 10 + 10) % 10;
  if (forward < 5) return day + forward;
  if (forward > 5) return day - (10 - forward);
  return JstSecondsOfDay(equinox.jdUt) < 43200.0 ? day - 5 : day + 5;
}

void AddZassetsu(std::map<int, std::vector<std::string>>& byDay, int dayNumber, const std::string& name) {
  byDay[dayNumber].push_back(name);
}

std::map<int, std::vector<std::string>> ZassetsuOfYear(const Ephemeris& e, const SolarIndex& s, int year) {
  std::map<int, std::vector<std::string>> byDay;
  const int risshun = s.Day(kRisshun, year);
  AddZassetsu(byDay, risshun - 1, "節分");
  for (int equinoxDegrees : {kShunbun, kShubun}) {
    const Event* equinox = s.Solar(e, equinoxDegrees, year);
    if (!equinox) throw TesmaError(std::to_string(year) + " 年の春分・秋分が計算範囲にありません");
    AddZassetsu(byDay, equinox->dayNumber - 3, "彼岸入り");
    AddZassetsu(byDay, equinox->dayNumber, "彼岸中日");
    AddZassetsu(byDay, equinox->dayNumber + 3, "彼岸明け");
    AddZassetsu(byDay, ShanichiDay(*equinox), "社日");
  }
  // 立春 itself is day 1, so the 88th day comes 87 days later. The 210th and 220th days below are
  // counted the same way.
  AddZassetsu(byDay, risshun + 87, "八十八夜");
  AddZassetsu(byDay, s.Day(kNyubai, year), "入梅");
  AddZassetsu(byDay, s.Day(kHangesho, year), "半夏生");
  // Each 土用 ends on the day before the 節 that opens the next season. The order must match
  // kDoyoLongitudes, because the loop pairs starts and ends by index.
  const int doyoEnds[4] = {risshun - 1, s.Day(kRikka, year) - 1, s.Day(kRisshu, year) - 1, s.Day(kRitto, year) - 1};
  for (int i = 0; i < 4; ++i) {
    int start = s.Day(kDoyoLongitudes[i], year);
    AddZassetsu(byDay, start, "土用入り");
    AddZassetsu(byDay, doyoEnds[i], "土用明け");
    // The branch returns every 12 days and 土用 lasts about 18, so a summer can have one 丑 day or
    // two; each one found is marked.
    if (kDoyoLongitudes[i] == kSummerDoyo)
      for (int d = start; d <= doyoEnds[i]; ++d)
        if (BranchOf(DayKanshiIndex(d)) == kBranchUshi) AddZassetsu(byDay, d, "土用の丑");
  }
  AddZassetsu(byDay, risshun + 209, "二百十日");
  AddZassetsu(byDay, risshun + 219, "二百二十日");
  for (auto& [day, names] : byDay)
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      auto rank = [](const std::string& n) { return std::find(kZassetsuOrder.begin(), kZassetsuOrder.end(), n); };
      return rank(a) < rank(b);
    });
  return byDay;
}

// Branches of 一粒万倍日 per 節月 (1..12).
const int kIchiryuBranches[12][2] = {{1, 6}, {9, 2}, {0, 3}, {3, 4},  {5, 6},  {9, 6},
                                     {0, 7}, {3, 8}, {9, 6}, {9, 10}, {11, 0}, {3, 0}};
// 三隣亡's branch by 節月 mod 3 (1, 4, 7, 10 → 亥; 2, 5, 8, 11 → 寅; 3, 6, 9, 12 → 午).
const int kSanrinboBranch[3] = {6, 11, 2};  // index sekkiMonth % 3: 0 → 午, 1 → 亥, 2 → 寅
// 天赦日 by season (春 = 節月 1–3 …): 戊寅, 甲午, 戊申, 甲子.
const char* const kTenshaNames[4] = {"戊寅", "甲午", "戊申", "甲子"};
// 不成就日: the first day in the 旧暦 month, by month mod 6 (months 1 and 7 → 3, …); then every 8 days.
const int kFujojuFirst[6] = {6, 3, 2, 1, 4, 5};  // index month % 6: 0 → months 6, 12
const char* const kDaimyoNames[] = {"辛未", "壬申", "癸酉", "丁丑", "己卯", "壬午", "甲申", "丁亥", "壬辰",
                                    "乙未", "壬寅", "甲辰", "乙巳", "丙午", "己酉", "庚戌", "辛亥"};
// 八専: 壬子 … 癸亥 without the 間日 癸丑, 丙辰, 戊午, 壬戌.
const char* const kHassenGaps[] = {"癸丑", "丙辰", "戊午", "壬戌"};

// Both ends are included, and first must not come after last, since a range running from 59 over
// to 0 matches nothing. A name KanshiIndexOf does not know gives -1, which as first would let in
// everything up to last.
bool InCycleRange(int kanshi, const char* first, const char* last) {
  return kanshi >= KanshiIndexOf(first) && kanshi <= KanshiIndexOf(last);
}

// The 選日 that follow from the day's 干支 alone, per cycle index, in the order they are written.
const std::vector<std::vector<std::string>>& CycleSenjitsu() {
  static const std::vector<std::vector<std::string>> table = [] {
    std::vector<std::vector<std::string>> t(60);
    for (int k = 0; k < 60; ++k) {
      // 大明日 has to be the first entry of its index, because SenjitsuOf looks for it only at the
      // front. Index 20, 甲申, gets 大明日, 十方暮 and 小犯土 in this order.
      for (const char* name : kDaimyoNames)
        if (k == KanshiIndexOf(name)) t[k].push_back("大明日");
      if (InCycleRange(k, "壬子", "癸亥") && std::none_of(std::begin(kHassenGaps), std::end(kHassenGaps),
                                                          [k](const char* n) { return k == KanshiIndexOf(n); }))
        t[k].push_back("八専");
      if (InCycleRange(k, "甲申", "癸巳")) t[k].push_back("十方暮");
      if (InCycleRange(k, "癸巳", "戊申")) t[k].push_back("天一天上");
      if (InCycleRange(k, "庚午", "丙子")) t[k].push_back("大犯土");
      if (InCycleRange(k, "戊寅", "甲申")) t[k].push_back("小犯土");
    }
    return t;
  }();
  return table;
}

// Reads kanshi, sekkiMonth, lunarMonth and lunarDay, so the caller must have filled them in.
// sekkiMonth has to be 1 to 12, as it indexes the tables.
std::vector<std::string> SenjitsuOf(const Day& d) {
  static const std::array<int, 4> tensha = {KanshiIndexOf(kTenshaNames[0]), KanshiIndexOf(kTenshaNames[1]),
                                            KanshiIndexOf(kTenshaNames[2]), KanshiIndexOf(kTenshaNames[3])};
  std::vector<std::string> out;
  const int k = d.kanshi, branch = BranchOf(k);
  if (k == tensha[(d.sekkiMonth - 1) / 3]) out.push_back("天赦日");
  const int* ichiryu = kIchiryuBranches[d.sekkiMonth - 1];
  if (branch == ichiryu[0] || branch == ichiryu[1]) out.push_back("一粒万倍日");
  const auto& byCycle = CycleSenjitsu()[k];
  // 大明日 comes before the day-count items, the cycle ranges after them.
  auto rest = byCycle.begin();
  if (rest != byCycle.end() && *rest == "大明日") out.push_back(*rest++);
  // In month 7 the index is 1 and the first day is 3, so days 3, 11, 19 and 27 match, each leaving
  // 3 when divided by 8.
  if (d.lunarDay % 8 == kFujojuFirst[d.lunarMonth % 6] % 8) out.push_back("不成就日");
  if (branch == kSanrinboBranch[d.sekkiMonth % 3]) out.push_back("三隣亡");
  out.insert(out.end(), rest, byCycle.end());
  return out;
}

std::string TimeText(double jdUt) {
  CivilDate c = CivilOf(JstDayNumber(jdUt));
  int s = static_cast<int>(std::floor(JstSecondsOfDay(jdUt)));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d JST", c.year, c.month, c.day, s / 3600, s / 60 % 60,
                s % 60);
  return buf;
}

// Compares the written items, not the lists behind them. Years and days are paired by position, so
// both almanacs must start in the same year.
std::vector<int> DiffDays(const std::vector<YearBlock>& a, const std::vector<YearBlock>& b) {
  std::vector<int> out;
  for (std::size_t y = 0; y < a.size() && y < b.size(); ++y)
    for (std::size_t i = 0; i < a[y].days.size() && i < b[y].days.size(); ++i) {
      const Day& x = a[y].days[i];
      const Day& z = b[y].days[i];
      if (!std::equal(std::begin(x.items), std::end(x.items), std::begin(z.items))) out.push_back(x.dayNumber);
    }
  return out;
}

}  // namespace

// Gives the Julian day number. The year is taken to start in March so that the leap day comes
// last; January and February are months 10 and 11 of the year before. 2000-01-01 has a = 1, y =
// 6799 and m = 10, and gives 2451545. A day past the end of its month runs on into the next.
int DayNumber(int year, int month, int day) {
  int a = (14 - month) / 12;
  int y = year + 4800 - a;
  int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// Reverses DayNumber by taking off centuries, then years, then months counted from March. m / 10
// is 1 just for January and February and moves them into the next year: 2451545 gives b = 67, d =
// 99, m = 10 and so 2000-01-01.
CivilDate CivilOf(int dayNumber) {
  int a = dayNumber + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int d = (4 * c + 3) / 1461;
  int e = c - 1461 * d / 4;
  int m = (5 * e + 2) / 153;
  return {100 * b + d - 4800 + m / 10, m + 3 - 12 * (m / 10), e - (153 * m + 2) / 5 + 1};
}

std::string DateText(int dayNumber) {
  CivilDate c = CivilOf(dayNumber);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
  return buf;
}

bool ReadDate(std::string_view text, int& dayNumber) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  auto num = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  int y = num(0, 4), m = num(5, 2), d = num(8, 2);
  // Converting there and back catches days that do not exist: 2023-02-30 comes back as 2023-03-02
  // and is refused. The output is written only on success.
  int n = DayNumber(y, m, d);
  CivilDate back = CivilOf(n);
  if (back.year != y || back.month != m || back.day != d) return false;
  dayNumber = n;
  return true;
}

// The 49 fixes where the cycle starts: 2451545 + 49 leaves 54, which is 戊午. The second % keeps the
// index within 0 to 59 for negative numbers too.
int DayKanshiIndex(int dayNumber) { return ((dayNumber + 49) % 60 + 60) % 60; }
int YearKanshiIndex(int year) { return ((year - 4) % 60 + 60) % 60; }

std::string KanshiName(int index) { return std::string(kStems[index % 10]) + kBranches[index % 12]; }

int KanshiIndexOf(std::string_view name) {
  static const std::map<std::string, int, std::less<>> byName = [] {
    std::map<std::string, int, std::less<>> m;
    for (int i = 0; i < 60; ++i) m[KanshiName(i)] = i;
    return m;
  }();
  auto it = byName.find(name);
  return it == byName.end() ? -1 : it->second;
}

std::vector<int> AlmanacLongitudes() {
  std::vector<int> out;
  for (int k = 0; k < 24; ++k) out.push_back(k * 15);
  for (int extra : {kNyubai, kHangesho}) out.push_back(extra);
  for (int doyo : kDoyoLongitudes) out.push_back(doyo);
  std::sort(out.begin(), out.end());
  return out;
}

// What is neither a term, 入梅 nor 半夏生 is taken for 土用入り, so degrees must come from
// AlmanacLongitudes. The four 土用 share one name; an override tells them apart by date.
std::string LongitudeName(int degrees) {
  if (degrees % 15 == 0) return kTermNames[degrees / 15];
  if (degrees == kNyubai) return "入梅";
  if (degrees == kHangesho) return "半夏生";
  return "土用入り";
}

bool IsChuki(int degrees) { return degrees % 30 == 0; }
bool IsSetsu(int degrees) { return degrees % 30 == 15; }

std::string Event::Name() const { return degrees < 0 ? std::string(kNewMoonName) : LongitudeName(degrees); }

Ephemeris ComputeEphemeris(int firstYear, int lastYear) {
  Ephemeris e;
  e.firstYear = firstYear;
  e.lastYear = lastYear;
  // The window is wider than the years asked for, because BuildLunarMonths numbers months only
  // between two 冬至. For 2024 alone it needs those of December 2023 and December 2025, and the new
  // moon ending the latter's month, which can fall in January 2026. Whole Julian dates fall at
  // noon, hence the - 0.5 for midnight UT.
  const double from = DayNumber(firstYear - 1, 10, 1) - 0.5;
  const double to = DayNumber(lastYear + 2, 2, 1) - 0.5;
  auto make = [](int degrees, int year, double jde) {
    Event ev;
    ev.degrees = degrees;
    ev.year = year;
    ev.jdUt = UtOfJde(jde);
    ev.dayNumber = JstDayNumber(ev.jdUt);
    return ev;
  };
  for (int k = LunationNear(from) - 1; k <= LunationNear(to) + 1; ++k) {
    // For a new moon, degrees is -1, which Event::Name relies on, and year holds the lunation
    // number.
    Event ev = make(-1, k, NewMoonJde(k));
    if (ev.jdUt >= from && ev.jdUt < to) e.newMoons.push_back(ev);
  }
  for (int year = firstYear - 1; year <= lastYear + 2; ++year)
    for (int degrees : AlmanacLongitudes()) {
      Event ev = make(degrees, year, SolarLongitudeJde(year, degrees));
      if (ev.jdUt >= from && ev.jdUt < to) e.solar.push_back(ev);
    }
  // The longitudes were added by degree, not by date: 0° falls in March but 315° in February.
  // SekkiMonth does a binary search on events in this order.
  std::sort(e.solar.begin(), e.solar.end(), [](const Event& a, const Event& b) { return a.jdUt < b.jdUt; });
  return e;
}

// Each span between two new moons notes whether it holds a 中気 and whether it holds 冬至. The month
// with 冬至 is the 11th, and the others are counted on from there to the next 冬至. Months before the
// first 冬至 and from the last one on are left out, because their numbering cannot be settled
// without a second anchor.
std::vector<LunarMonth> BuildLunarMonths(const Ephemeris& e) {
  struct Span {
    int start, end;
    bool chuki = false, toji = false;
  };
  std::vector<Span> spans;
  for (std::size_t i = 0; i + 1 < e.newMoons.size(); ++i)
    spans.push_back({e.newMoons[i].dayNumber, e.newMoons[i + 1].dayNumber});
  // Months and 中気 are compared by JST date, not by instant: a 中気 in the small hours of a 朔日
  // belongs to the month that day opens.
  for (const auto& ev : e.solar) {
    if (!IsChuki(ev.degrees)) continue;
    auto after = std::upper_bound(spans.begin(), spans.end(), ev.dayNumber,
                                  [](int day, const Span& s) { return day < s.start; });
    if (after == spans.begin() || ev.dayNumber >= (after - 1)->end) continue;
    (after - 1)->chuki = true;
    if (ev.degrees == kToji) (after - 1)->toji = true;
  }
  std::vector<std::size_t> anchors;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    int days = spans[i].end - spans[i].start;
    if (days != 29 && days != 30)
      throw TesmaError(DateText(spans[i].start) + " からの月が " + std::to_string(days) + " 日になります");
    if (spans[i].toji) anchors.push_back(i);
  }
  std::vector<LunarMonth> months;
  for (std::size_t a = 0; a + 1 < anchors.size(); ++a) {
    const std::size_t from = anchors[a], to = anchors[a + 1];
    const std::size_t count = to - from;
    if (count != 12 && count != 13)
      throw TesmaError(DateText(spans[from].start) + " からの冬至の間が " + std::to_string(count) + " か月になります");
    // 0 stands for no leap month. This works because ComputeEphemeris starts in October, so the
    // month with 冬至 is never the first span and no month numbered below has index 0.
    std::size_t leapAt = 0;
    if (count == 13) {
      for (std::size_t i = from + 1; i < to && !leapAt; ++i)
        if (!spans[i].chuki) leapAt = i;
      if (!leapAt) throw TesmaError(DateText(spans[from].start) + " からの13か月に中気のない月がありません");
    }
    // The month with 冬至 keeps 11 and the count goes on through 12 to 1. A leap month does not
    // advance it and so repeats the number before: 1, 2, 閏2, 3.
    int number = 11;
    for (std::size_t i = from; i < to; ++i) {
      LunarMonth m;
      m.startDay = spans[i].start;
      m.days = spans[i].end - spans[i].start;
      if (i == leapAt) {
        m.leap = true;
      } else if (i != from) {
        number = number % 12 + 1;
      }
      m.number = number;
      months.push_back(m);
    }
  }
  return months;
}

// Day 1 of month 1 gives remainder 2, 先勝, and each further day moves on by one. A leap month runs
// through the same names as the month whose number it repeats.
std::string RokuyoName(int lunarMonth, int lunarDay) { return kRokuyo[(lunarMonth + lunarDay) % 6]; }

std::vector<YearBlock> BuildAlmanac(const Ephemeris& e, int firstYear, int lastYear) {
  if (firstYear < e.firstYear || lastYear > e.lastYear || firstYear > lastYear)
    throw TesmaError("年の範囲が計算範囲の外です");
  const std::vector<LunarMonth> months = BuildLunarMonths(e);
  const SolarIndex solar(e);
  std::vector<YearBlock> blocks;
  // Carried over from year to year and only moved forward, because the days are visited in
  // ascending order.
  std::size_t monthAt = 0;
  for (int year = firstYear; year <= lastYear; ++year) {
    YearBlock block;
    block.year = year;
    block.kanshi = KanshiName(YearKanshiIndex(year));
    auto zassetsu = ZassetsuOfYear(e, solar, year);
    for (int n = DayNumber(year, 1, 1); n <= DayNumber(year, 12, 31); ++n) {
      while (monthAt < months.size() && months[monthAt].startDay + months[monthAt].days <= n) ++monthAt;
      if (monthAt >= months.size() || months[monthAt].startDay > n)
        throw TesmaError(DateText(n) + " の旧暦月が計算範囲にありません");
      const LunarMonth& m = months[monthAt];
      Day d;
      d.dayNumber = n;
      d.date = CivilOf(n);
      d.lunarMonth = m.number;
      d.leap = m.leap;
      d.lunarDay = n - m.startDay + 1;
      d.kanshi = DayKanshiIndex(n);
      d.sekkiMonth = solar.SekkiMonth(n);
      if (auto it = zassetsu.find(n); it != zassetsu.end()) d.zassetsu = it->second;
      d.senjitsu = SenjitsuOf(d);
      d.items[0] = Join(d.zassetsu);
      d.items[1] = RokuyoName(d.lunarMonth, d.lunarDay);
      d.items[2] = (d.leap ? "閏" : "") + std::to_string(d.lunarMonth);
      d.items[3] = std::to_string(d.lunarDay);
      d.items[4] = KanshiName(d.kanshi);
      d.items[5] = Join(d.senjitsu);
      block.days.push_back(std::move(d));
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

std::vector<Override> ParseOverrides(const std::vector<std::string>& lines) {
  std::vector<Override> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = lines[i];
    const std::string where = "overrides " + std::to_string(i + 1) + " 行目: ";
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos || text[at] == '#') continue;
    std::vector<std::string> words;
    // After three words, at stands on the source, which runs to the end of the line and may
    // contain blanks. It is npos when the line ends early, so a missing source is refused.
    while (words.size() < 3 && at != std::string::npos) {
      std::size_t end = text.find_first_of(" \t", at);
      words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end == std::string::npos ? end : text.find_first_not_of(" \t", end);
    }
    if (words.size() < 3 || at == std::string::npos) throw TesmaError(where + "日付、項目、値、出典が必要です");
    Override o;
    o.line = static_cast<int>(i + 1);
    if (!ReadDate(words[0], o.dayNumber)) throw TesmaError(where + "日付 " + words[0] + " が読めません");
    o.field = words[1];
    // A lone - blanks an item. For an event the empty value fails the date check below, so an
    // event can be moved but not removed.
    o.value = words[2] == "-" ? "" : words[2];
    o.source = text.substr(at);
    bool isItem = std::find(std::begin(kItemFields), std::end(kItemFields), o.field) != std::end(kItemFields);
    bool isEvent = o.field == kNewMoonName;
    for (int degrees : AlmanacLongitudes()) isEvent = isEvent || o.field == LongitudeName(degrees);
    if (!isItem && !isEvent) throw TesmaError(where + "項目 " + o.field + " は上書きできません");
    int target = 0;
    if (isEvent && !ReadDate(o.value, target)) throw TesmaError(where + "値 " + o.value + " が日付ではありません");
    out.push_back(std::move(o));
  }
  return out;
}

std::vector<Override> ReadOverrides(const std::filesystem::path& file) {
  return ParseOverrides(SplitLines(ReadFileBytes(file)));
}

void ApplyEventOverrides(Ephemeris& e, const std::vector<Override>& overrides) {
  for (const auto& o : overrides) {
    if (std::find(std::begin(kItemFields), std::end(kItemFields), o.field) != std::end(kItemFields)) continue;
    if (!DayNumberInRange(e, o.dayNumber)) continue;
    // The match uses the date calculated from the instant, not dayNumber, so an event that was
    // already moved is still found and the last override for it holds.
    Event* found = nullptr;
    for (auto* list : {&e.newMoons, &e.solar})
      for (auto& ev : *list)
        if (ev.Name() == o.field && JstDayNumber(ev.jdUt) == o.dayNumber) found = &ev;
    if (!found)
      throw TesmaError("overrides " + std::to_string(o.line) + " 行目: " + DateText(o.dayNumber) + " に計算された" +
                       o.field + "がありません");
    int target = 0;
    ReadDate(o.value, target);
    found->dayNumber = target;
    found->overridden = true;
    found->source = o.source;
  }
}

// Replaces only the written text; zassetsu, senjitsu and the other fields of the day keep their
// calculated values. Dates outside the blocks are passed over.
void ApplyItemOverrides(std::vector<YearBlock>& blocks, const std::vector<Override>& overrides) {
  for (const auto& o : overrides) {
    auto field = std::find(std::begin(kItemFields), std::end(kItemFields), o.field);
    if (field == std::end(kItemFields)) continue;
    for (auto& b : blocks)
      for (auto& d : b.days)
        if (d.dayNumber == o.dayNumber) d.items[field - std::begin(kItemFields)] = o.value;
  }
}

std::vector<YearBlock> GenerateAlmanac(int firstYear, int lastYear, const std::vector<Override>& overrides) {
  Ephemeris e = ComputeEphemeris(firstYear, lastYear);
  ApplyEventOverrides(e, overrides);
  auto blocks = BuildAlmanac(e, firstYear, lastYear);
  ApplyItemOverrides(blocks, overrides);
  return blocks;
}

// Looks for new moons and terms within 180 seconds of midnight JST, and for a 社日 tie within 1800
// seconds of noon, where a small error in the instant would give another date. Each such new moon
// or term is moved alone in a copy of the Ephemeris, and the rebuilt almanac is compared with
// base.
std::vector<FragileEvent> FindFragileEvents(const Ephemeris& e, int firstYear, int lastYear) {
  constexpr double kMidnightMargin = 180.0;
  constexpr double kNoonMargin = 1800.0;
  const int firstDay = DayNumber(firstYear, 1, 1), lastDay = DayNumber(lastYear, 12, 31);
  const auto base = BuildAlmanac(e, firstYear, lastYear);
  std::vector<FragileEvent> out;
  auto consider = [&](const std::vector<Event>& list, bool newMoons) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Event& ev = list[i];
      if (!newMoons && !IsChuki(ev.degrees) && !IsSetsu(ev.degrees)) continue;
      const int computedDay = JstDayNumber(ev.jdUt);
      double s = JstSecondsOfDay(ev.jdUt);
      // The signed distance to the nearest midnight: 86300 becomes -100, and the other date is the
      // day after; 50 stays 50, and the other date is the day before.
      double signedSeconds = s < 43200.0 ? s : s - 86400.0;
      if (std::fabs(signedSeconds) > kMidnightMargin) continue;
      FragileEvent f;
      f.what = ev.Name();
      f.dayNumber = ev.dayNumber;
      // For an overridden event the other date is the calculated one, so the changed days show
      // what the override does.
      f.otherDay = ev.overridden ? computedDay : computedDay + (signedSeconds < 0 ? 1 : -1);
      f.secondsToBoundary = signedSeconds;
      f.instant = TimeText(ev.jdUt);
      f.overridden = ev.overridden;
      f.source = ev.source;
      Ephemeris moved = e;
      (newMoons ? moved.newMoons : moved.solar)[i].dayNumber = f.otherDay;
      // One moved new moon can give a month of 31 days, which BuildLunarMonths refuses. That is a
      // result to report for this event, not a reason to stop the search.
      try {
        f.changedDays = DiffDays(base, BuildAlmanac(moved, firstYear, lastYear));
      } catch (const TesmaError& err) {
        f.failure = err.what();
      }
      // Events beyond the range matter only through what they change inside it.
      bool inRange = computedDay >= firstDay && computedDay <= lastDay;
      if (inRange || !f.changedDays.empty()) out.push_back(std::move(f));
    }
  };
  consider(e.newMoons, true);
  consider(e.solar, false);
  for (const auto& ev : e.solar) {
    if (ev.degrees != kShunbun && ev.degrees != kShubun) continue;
    if (ev.dayNumber < firstDay || ev.dayNumber > lastDay) continue;
    // On a 癸 day ShanichiDay decides by the time of day; with other stems it never looks at the
    // instant, so noon does not matter.
    if (StemOf(DayKanshiIndex(ev.dayNumber)) != kStemKi) continue;
    double fromNoon = JstSecondsOfDay(ev.jdUt) - 43200.0;
    if (std::fabs(fromNoon) > kNoonMargin) continue;
    FragileEvent f;
    f.what = "社日";
    f.dayNumber = ShanichiDay(ev);
    f.otherDay = f.dayNumber == ev.dayNumber - 5 ? ev.dayNumber + 5 : ev.dayNumber - 5;
    f.secondsToBoundary = fromNoon;
    f.instant = LongitudeName(ev.degrees) + " " + TimeText(ev.jdUt);
    // 社日 leaves one of these days and appears on the other, so the two are named directly without
    // rebuilding the almanac.
    f.changedDays = {std::min(f.dayNumber, f.otherDay), std::max(f.dayNumber, f.otherDay)};
    out.push_back(std::move(f));
  }
  std::sort(out.begin(), out.end(),
            [](const FragileEvent& a, const FragileEvent& b) { return a.dayNumber < b.dayNumber; });
  return out;
}

}  // namespace tesma::almanac
