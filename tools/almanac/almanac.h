#pragma once

// The Japanese almanac of a range of years, built from the instants of astronomy.h: the lunisolar
// months (旧暦) with their leap months, 六曜, the day and year 干支, 雑節 and 選日. Everything here after
// ComputeEphemeris is plain counting on JST civil dates, so it runs in milliseconds and can be rebuilt
// with an event moved to see what that event decides.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesma::almanac {

// Julian day numbers of proleptic Gregorian civil dates.
int DayNumber(int year, int month, int day);
struct CivilDate {
  int year = 0, month = 0, day = 0;
};
CivilDate CivilOf(int dayNumber);
// "2033-12-22"
std::string DateText(int dayNumber);
// Reads "YYYY-MM-DD"; returns false for anything else (including a date that does not exist).
bool ReadDate(std::string_view text, int& dayNumber);

// Index in the sexagenary cycle, 甲子 = 0.
int DayKanshiIndex(int dayNumber);
int YearKanshiIndex(int year);
std::string KanshiName(int index);
// The index of a name such as "甲子"; -1 when it is none.
int KanshiIndexOf(std::string_view name);

// Solar longitudes the almanac needs: the 24 terms (multiples of 15°; even multiples of 30° are the
// 中気, the others the 節) and the 雑節 longitudes 27°, 80°, 100°, 117°, 207° and 297°.
std::vector<int> AlmanacLongitudes();
// "春分" for 0, "入梅" for 80, "土用入り" for the four 土用 longitudes.
std::string LongitudeName(int degrees);
bool IsChuki(int degrees);
bool IsSetsu(int degrees);

inline constexpr std::string_view kNewMoonName = "朔";

struct Event {
  int degrees = -1;   // solar longitude; -1 for a new moon
  int year = 0;       // the Gregorian year of the search (solar) or the lunation number (new moon)
  double jdUt = 0;    // the computed instant
  int dayNumber = 0;  // its JST civil date (an override may move it)
  bool overridden = false;
  std::string source;  // of the override
  std::string Name() const;
};

struct Ephemeris {
  int firstYear = 0, lastYear = 0;
  std::vector<Event> newMoons;  // in time order
  std::vector<Event> solar;     // in time order
};

// Every new moon and every AlmanacLongitudes instant from October of firstYear − 1 to February of
// lastYear + 2: the 冬至 months on both sides of the range anchor the month numbering.
Ephemeris ComputeEphemeris(int firstYear, int lastYear);

struct LunarMonth {
  int startDay = 0;  // day number of the 朔日
  int days = 0;      // 29 or 30
  int number = 0;    // 1..12
  bool leap = false;
};
// 11月 is the month holding 冬至. When the next 冬至 month is 13 months later, the first month between
// them that holds no 中気 is the leap month; other months are numbered in sequence. Throws TesmaError
// when the instants break the calendar's invariants (an interval of other than 12 or 13 months, a month
// of other than 29 or 30 days).
std::vector<LunarMonth> BuildLunarMonths(const Ephemeris& ephemeris);

struct Day {
  int dayNumber = 0;
  CivilDate date;
  int lunarMonth = 0;
  bool leap = false;
  int lunarDay = 0;
  int kanshi = 0;
  int sekkiMonth = 0;  // 1 from 立春 .. 12 from 小寒
  std::vector<std::string> zassetsu;
  std::vector<std::string> senjitsu;
  // The six items of the day line; output overrides change these.
  std::string items[6];
};

struct YearBlock {
  int year = 0;
  std::string kanshi;
  std::vector<Day> days;
};

// Day i of the table of (旧暦 month + day) mod 6.
std::string RokuyoName(int lunarMonth, int lunarDay);

// The almanac of firstYear..lastYear (within the ephemeris' range).
std::vector<YearBlock> BuildAlmanac(const Ephemeris& ephemeris, int firstYear, int lastYear);

// One line of the overrides file: on date, field takes value, on the authority of source.
// Fields are either an event ("朔" or a longitude's name: the event computed on date is taken on the
// date in value) or an item of the day line ("雑節", "六曜", "旧暦月", "旧暦日", "干支", "選日"; "-" for
// an empty value).
struct Override {
  int dayNumber = 0;
  std::string field;
  std::string value;
  std::string source;
  int line = 0;
};
// Lines: "YYYY-MM-DD field value source…", "#" comments and blank lines ignored. Throws TesmaError
// naming the line for anything else.
std::vector<Override> ParseOverrides(const std::vector<std::string>& lines);
std::vector<Override> ReadOverrides(const std::filesystem::path& file);
// Moves the overridden events. Throws TesmaError when an override inside the ephemeris' range names no
// computed event (a stale line must not pass unseen).
void ApplyEventOverrides(Ephemeris& ephemeris, const std::vector<Override>& overrides);
// Replaces the overridden items of days in the blocks.
void ApplyItemOverrides(std::vector<YearBlock>& blocks, const std::vector<Override>& overrides);

// ComputeEphemeris, the overrides and BuildAlmanac in one.
std::vector<YearBlock> GenerateAlmanac(int firstYear, int lastYear, const std::vector<Override>& overrides);

// Events whose date hangs on the last seconds of the computation: new moons and 節気 within
// 180 s of JST midnight, and 社日 whose 春分 or 秋分 day is a 癸 day and whose instant lies within
// 30 minutes of noon.
struct FragileEvent {
  std::string what;              // "朔", "秋分", "社日"
  int dayNumber = 0;             // the date taken
  int otherDay = 0;              // the date it would take on the other side of the boundary
  double secondsToBoundary = 0;  // signed: negative before midnight (or noon)
  std::string instant;           // "2017-02-26 23:58:19 JST"
  bool overridden = false;
  std::string source;
  std::vector<int> changedDays;  // days of the range whose line differs when the event moves
  std::string failure;           // why the calendar cannot be built with the event moved, if it cannot
};
std::vector<FragileEvent> FindFragileEvents(const Ephemeris& ephemeris, int firstYear, int lastYear);

}  // namespace tesma::almanac
