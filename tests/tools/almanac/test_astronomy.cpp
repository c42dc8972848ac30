#include <gtest/gtest.h>

#include <cmath>

#include "almanac.h"
#include "astronomy.h"

namespace tesma::almanac {
namespace {

// "YYYY-MM-DD HH:MM" in JST to a UT Julian day.
double JstMinute(int y, int mo, int d, int h, int mi) {
  return DayNumber(y, mo, d) - 0.5 + (h * 60 + mi) / 1440.0 - kJstOffsetDays;
}

struct PublishedInstant {
  const char* what;
  int degrees;  // -1 for a new moon
  int y, mo, d, h, mi;
};

// Instants the national observatory publishes to the minute (its annual tables, as quoted by the pages
// named in the notes of this tool). The computation must give the same JST date and lie within the
// minute's rounding plus the series' error.
TEST(Astronomy, InstantsMatchThePublishedMinutes) {
  const PublishedInstant cases[] = {
      {"朔", -1, 2022, 2, 1, 14, 46},  {"朔", -1, 2023, 1, 22, 5, 53},    {"朔", -1, 2024, 1, 11, 20, 57},
      {"朔", -1, 2017, 2, 26, 23, 58}, {"朔", -1, 1997, 2, 8, 0, 6},      {"朔", -1, 2012, 6, 20, 0, 2},
      {"朔", -1, 2005, 12, 2, 0, 1},   {"春分", 0, 2022, 3, 21, 0, 33},   {"立春", 315, 2021, 2, 3, 23, 59},
      {"清明", 15, 2013, 4, 5, 0, 2},  {"冬至", 270, 2025, 12, 22, 0, 3}, {"夏至", 90, 2023, 6, 21, 23, 58},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.y) + "-" + std::to_string(c.mo) + "-" +
                 std::to_string(c.d));
    const double published = JstMinute(c.y, c.mo, c.d, c.h, c.mi);
    const double jde = c.degrees < 0 ? NewMoonJde(LunationNear(JdeOfUt(published))) : SolarLongitudeJde(c.y, c.degrees);
    const double ut = UtOfJde(jde);
    EXPECT_NEAR((ut - published) * 86400.0, 0.0, 90.0);
    EXPECT_EQ(DateText(JstDayNumber(ut)), DateText(DayNumber(c.y, c.mo, c.d)));
  }
}

TEST(Astronomy, ApparentLongitudesAreOfDateNotJ2000) {
  // At the computed 春分 the apparent longitude is 0 and at the new moon the Moon and Sun agree; a J2000
  // longitude would be 1.4° off in 2100 (about 34 hours of the Sun's motion).
  for (int year : {1900, 2000, 2100}) {
    double jde = SolarLongitudeJde(year, 0);
    double lon = ApparentSolarLongitude(jde);
    EXPECT_NEAR(lon > 180 ? lon - 360 : lon, 0.0, 1e-6) << year;
    CivilDate c = CivilOf(JstDayNumber(UtOfJde(jde)));
    EXPECT_EQ(c.month, 3) << year;
    EXPECT_GE(c.day, 19) << year;
    EXPECT_LE(c.day, 22) << year;
  }
  double nm = NewMoonJde(LunationNear(JdeOfUt(JstMinute(2100, 1, 10, 0, 0))));
  double diff = ApparentLunarLongitude(nm) - ApparentSolarLongitude(nm);
  EXPECT_NEAR(std::remainder(diff, 360.0), 0.0, 1e-6);
}

TEST(Astronomy, DeltaTIsContinuousAndNearObservedValues) {
  // Observed ΔT (s): 1900 −2.7, 1950 29.1, 1975 45.5, 2000 63.8, 2010 66.1.
  const std::pair<double, double> observed[] = {
      {1900.0, -2.7}, {1950.0, 29.1}, {1975.0, 45.5}, {2000.0, 63.8}, {2010.0, 66.1}};
  for (auto [year, value] : observed) EXPECT_NEAR(DeltaTSeconds(year), value, 1.5) << year;
  // The polynomials join at these years; a mistyped coefficient shows as a jump.
  for (double join : {1900.0, 1920.0, 1941.0, 1961.0, 1986.0, 2005.0, 2050.0})
    EXPECT_NEAR(DeltaTSeconds(join - 1e-6), DeltaTSeconds(join), 1.0) << join;
  EXPECT_NEAR(DeltaTSeconds(2100.0), 203.0, 2.0);
}

TEST(Astronomy, JstIsAFixedNineHoursEvenInTheSummerTimeYears) {
  // 1949 had summer time under the time-zone database; the almanac's dates never follow it.
  const double utBeforeMidnight = DayNumber(1949, 6, 1) - 0.5 + (14 * 60 + 59) / 1440.0;  // 14:59 UT
  EXPECT_EQ(DateText(JstDayNumber(utBeforeMidnight)), "1949-06-01");
  EXPECT_NEAR(JstSecondsOfDay(utBeforeMidnight), 86400.0 - 60.0, 1e-3);
  EXPECT_EQ(DateText(JstDayNumber(utBeforeMidnight + 2.0 / 1440.0)), "1949-06-02");
}

}  // namespace
}  // namespace tesma::almanac
