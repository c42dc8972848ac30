#pragma once

// The instants the almanac is built on: new moons and the Sun reaching given ecliptic longitudes.
// libnova supplies the series (VSOP87 for the Earth, ELP 2000-82B for the Moon); this layer turns its
// positions into apparent longitudes of date, which libnova does not do by itself: its series are in
// the J2000 frame, its solar aberration is far too small and its time argument is TT with a ΔT that
// runs away after 2010. Times are Julian days; "Jde" marks TT, "Ut" universal time.

namespace tesma::almanac {

inline constexpr double kJ2000 = 2451545.0;
inline constexpr double kSynodicMonth = 29.530588861;
inline constexpr double kTropicalYear = 365.242189;

// ΔT = TT − UT in seconds at a decimal year, by the Espenak–Meeus polynomials (valid 1860–2150).
double DeltaTSeconds(double decimalYear);
double DecimalYearOfJd(double jd);
double JdeOfUt(double jdUt);
double UtOfJde(double jde);

// Apparent geocentric ecliptic longitudes of date, in degrees [0, 360).
double ApparentSolarLongitude(double jde);
double ApparentLunarLongitude(double jde);

// The instant (TT) of the new moon of lunation number k, counted from the new moon of 6 January 2000.
double NewMoonJde(int k);
// The lunation number whose mean new moon lies nearest to jde.
int LunationNear(double jde);
// The instant (TT) at which the Sun reaches longitude degrees during the Gregorian year
// (longitudes from 281° to 359° are the ones the Sun reaches before the March equinox).
double SolarLongitudeJde(int year, double degrees);

// Japan keeps a fixed UTC+9 here, with no summer time: the almanac tables of every year use it.
inline constexpr double kJstOffsetDays = 9.0 / 24.0;
// The Julian day number of the JST civil date holding the instant.
int JstDayNumber(double jdUt);
// Seconds since JST midnight of that civil date, in [0, 86400).
double JstSecondsOfDay(double jdUt);

}  // namespace tesma::almanac
