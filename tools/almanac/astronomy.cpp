#include "astronomy.h"

#include <libnova/libnova.h>

#include <cmath>
#include <numbers>

namespace tesma::almanac {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kArcsecond = 1.0 / 3600.0;  // in degrees

// The series' time argument is TT; a lunation from its mean is off by at most about 14 hours.
constexpr double kLunationEpochJde = 2451550.09766;
// Mean rates of the functions whose roots we seek, in degrees per day.
constexpr double kElongationRate = 360.0 / kSynodicMonth;
constexpr double kSolarRate = 360.0 / kTropicalYear;
// Below the printed precision of any table; the iterations stop once a step is this small.
constexpr double kRootTolerance = 1e-9;  // days, about 0.1 ms

// The truncated lunar series is 16 times faster and within 0.03″ of the full one, so the search runs on
// it and only the last steps pay for the full series.
constexpr double kCoarseLunarPrecision = 1e-7;
constexpr double kFullLunarPrecision = 0.0;

double Normalized(double degrees) {
  double d = std::fmod(degrees, 360.0);
  return d < 0 ? d + 360.0 : d;
}

// In (−180, 180]: the signed distance the root finders step on.
double Signed(double degrees) {
  double d = Normalized(degrees);
  return d > 180.0 ? d - 360.0 : d;
}

// Rotates ecliptic coordinates referred to the fixed J2000 ecliptic and equinox to the mean ecliptic
// and equinox of date (IAU 2006 precession quantities). The rigorous form matters for the Moon, whose
// latitude of up to 5° turns the motion of the ecliptic into seconds of time at the ends of the range.
double LongitudeOfDate(double lambda0, double beta0, double jde) {
  const double t = (jde - kJ2000) / 36525.0;
  const double eta = (46.998973 * t - 0.0334926 * t * t - 0.00012559 * t * t * t) * kArcsecond * kDegree;
  const double bigPi = (629546.7936 - 867.95758 * t + 0.157992 * t * t - 0.0005371 * t * t * t) * kArcsecond;
  const double p = (5028.796195 * t + 1.1054348 * t * t + 0.00007964 * t * t * t) * kArcsecond;
  const double l = lambda0 * kDegree;
  const double b = beta0 * kDegree;
  const double pi = bigPi * kDegree;
  const double a = std::cos(eta) * std::cos(b) * std::sin(pi - l) - std::sin(eta) * std::sin(b);
  const double bb = std::cos(b) * std::cos(pi - l);
  return Normalized(p + bigPi - std::atan2(a, bb) / kDegree);
}

double NutationInLongitude(double jde) {
  ln_nutation nutation;
  ln_get_nutation(jde, &nutation);
  return nutation.longitude;
}

double LunarLongitude(double jde, double precision) {
  ln_lnlat_posn moon;
  ln_get_lunar_ecl_coords(jde, &moon, precision);
  return Normalized(LongitudeOfDate(moon.lng, moon.lat, jde) + NutationInLongitude(jde));
}

// Starting at guess, finds the root of f (a signed angle in degrees that grows at about rate degrees
// per day) by the secant method. Deterministic for a given guess, so an instant comes out the same to
// the last bit whichever range of years asked for it.
template <typename F>
double SecantRoot(F f, double guess, double rate) {
  double t0 = guess;
  double f0 = f(t0);
  double t1 = t0 - f0 / rate;
  for (int i = 0; i < 60; ++i) {
    double f1 = f(t1);
    double slope = (t1 != t0 && f1 != f0) ? (f1 - f0) / (t1 - t0) : rate;
    // A slope far from the mean means the two points straddle a wrap; fall back to the mean.
    if (slope < rate * 0.5 || slope > rate * 2.0) slope = rate;
    double step = f1 / slope;
    t0 = t1;
    f0 = f1;
    t1 -= step;
    if (std::fabs(step) < kRootTolerance) break;
  }
  return t1;
}

}  // namespace

double DeltaTSeconds(double y) {
  if (y < 1860.0 || y >= 2150.0) {
    double u = (y - 1820.0) / 100.0;
    return -20.0 + 32.0 * u * u;
  }
  if (y < 1900.0) {
    double t = y - 1860.0;
    return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * t * t * t - 0.0004473624 * std::pow(t, 4) +
           std::pow(t, 5) / 233174.0;
  }
  if (y < 1920.0) {
    double t = y - 1900.0;
    return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * std::pow(t, 4);
  }
  if (y < 1941.0) {
    double t = y - 1920.0;
    return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
  }
  if (y < 1961.0) {
    double t = y - 1950.0;
    return 29.07 + 0.407 * t - t * t / 233.0 + t * t * t / 2547.0;
  }
  if (y < 1986.0) {
    double t = y - 1975.0;
    return 45.45 + 1.067 * t - t * t / 260.0 - t * t * t / 718.0;
  }
  if (y < 2005.0) {
    double t = y - 2000.0;
    return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * std::pow(t, 4) +
           0.00002373599 * std::pow(t, 5);
  }
  if (y < 2050.0) {
    double t = y - 2000.0;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  double u = (y - 1820.0) / 100.0;
  return -20.0 + 32.0 * u * u - 0.5628 * (2150.0 - y);
}

double DecimalYearOfJd(double jd) { return 2000.0 + (jd - kJ2000) / 365.25; }

double JdeOfUt(double jdUt) { return jdUt + DeltaTSeconds(DecimalYearOfJd(jdUt)) / 86400.0; }

double UtOfJde(double jde) { return jde - DeltaTSeconds(DecimalYearOfJd(jde)) / 86400.0; }

double ApparentSolarLongitude(double jde) {
  ln_helio_posn sun;
  ln_get_solar_geom_coords(jde, &sun);
  const double aberration = 20.4898 * kArcsecond / sun.R;
  return Normalized(LongitudeOfDate(sun.L, sun.B, jde) + NutationInLongitude(jde) - aberration);
}

double ApparentLunarLongitude(double jde) { return LunarLongitude(jde, kFullLunarPrecision); }

int LunationNear(double jde) { return static_cast<int>(std::lround((jde - kLunationEpochJde) / kSynodicMonth)); }

double NewMoonJde(int k) {
  const double mean = kLunationEpochJde + kSynodicMonth * k;
  auto coarse = [](double t) { return Signed(LunarLongitude(t, kCoarseLunarPrecision) - ApparentSolarLongitude(t)); };
  auto full = [](double t) { return Signed(LunarLongitude(t, kFullLunarPrecision) - ApparentSolarLongitude(t)); };
  double t = SecantRoot(coarse, mean, kElongationRate);
  // Two Newton steps on the full series; the slope error only scales a correction of a few hundredths
  // of a second.
  for (int i = 0; i < 2; ++i) t -= full(t) / kElongationRate;
  return t;
}

double SolarLongitudeJde(int year, double degrees) {
  const double meanEquinox = 2451623.80984 + kTropicalYear * (year - 2000);
  const double target = Normalized(degrees);
  const double offset = (target <= 280.0 ? target : target - 360.0) / 360.0 * kTropicalYear;
  auto f = [target](double t) { return Signed(ApparentSolarLongitude(t) - target); };
  return SecantRoot(f, meanEquinox + offset, kSolarRate);
}

int JstDayNumber(double jdUt) { return static_cast<int>(std::floor(jdUt + 0.5 + kJstOffsetDays)); }

double JstSecondsOfDay(double jdUt) {
  double shifted = jdUt + 0.5 + kJstOffsetDays;
  return (shifted - std::floor(shifted)) * 86400.0;
}

}  // namespace tesma::almanac
