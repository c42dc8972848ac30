#include "transfer/ical.h"

#include <libical/ical.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "common/dates.h"
#include "common/editor_text.h"
#include "common/files.h"
#include "common/sjis.h"
#include "common/tesma_error.h"
#include "common/text.h"
#include "common/text_file.h"
#include "store/engine.h"
#include "store/reading_table.h"
#include "transfer/export_files.h"

namespace tesma {

namespace {

constexpr char kListParameter[] = "X-TESMA2-LIST";
constexpr char kUidPrefix[] = "tesma2-";
// libical writes the comma and the semicolon of a CATEGORIES text as they are, so a choice "重要,至急"
// would come back as two. They go in as characters no stored text can hold (Shift-JIS has neither) and
// are escaped once the file is written; being shorter than the characters they replace, the escapes
// keep every folded line within its length.
constexpr char kCommaMark[] = "\xF4\x8F\xBF\xBF";      // U+10FFFF
constexpr char kSemicolonMark[] = "\xF4\x8F\xBF\xBE";  // U+10FFFE
constexpr int kTextFieldBytes = 250;
constexpr int kChoiceTextBytes = 30;
// A rule that yields this many times without reaching the end of the range is given up: a rule of every
// second from long ago would otherwise keep the import busy for hours.
constexpr int kMaxRuleSteps = 1000000;

struct ComponentDeleter {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

// libical's default is to abort on its own errors; a malformed file must only give a message.
void QuietLibical() {
  static const bool quiet = [] {
    icalerror_set_errors_are_fatal(0);
    return true;
  }();
  (void)quiet;
}

bool IsTextField(std::string_view field) {
  if (field.substr(0, 7) != "koumoku" || field.size() < 8 || field.size() > 9) return false;
  if (!IsAllDigits(field.substr(7))) return false;
  int n = NumberOf(field.substr(7));
  return n >= 1 && n <= 10;
}

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The idNo of one of the data set's own UIDs; 0 for any other UID.
std::int32_t OwnIdOf(std::string_view uid, std::string_view dataSetName) {
  const std::string prefix = kUidPrefix + Hex(dataSetName) + "-";
  if (uid.substr(0, prefix.size()) != prefix) return 0;
  std::string_view digits = uid.substr(prefix.size());
  if (digits.empty() || digits.size() > 9 || !IsAllDigits(digits)) return 0;
  return NumberOf(digits);
}

// ---- writing ----

bool IsValidDate(std::int32_t timeline) {
  int y = timeline / 10000, m = timeline / 100 % 100, d = timeline % 100;
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= icaltime_days_in_month(m, y);
}

// Minutes of a stored time ("930"), -1 for none or for a number that is no time of day.
int MinutesOf(std::string_view stored) {
  if (stored.empty() || stored.size() > 4 || !IsAllDigits(stored)) return -1;
  int n = NumberOf(stored);
  if (n / 100 >= 24 || n % 100 >= 60) return -1;
  return n / 100 * 60 + n % 100;
}

icaltimetype DateOf(std::int32_t timeline) {
  icaltimetype t = icaltime_null_date();
  t.year = timeline / 10000;
  t.month = timeline / 100 % 100;
  t.day = timeline % 100;
  return t;
}

icaltimetype FloatingOf(std::int32_t timeline, int minutes) {
  icaltimetype t = icaltime_null_time();
  t.year = timeline / 10000;
  t.month = timeline / 100 % 100;
  t.day = timeline % 100;
  t.hour = minutes / 60;
  t.minute = minutes % 60;
  return t;
}

std::string ValueOfField(const ItiranType& e, std::string_view field) {
  if (!IsTextField(field)) return {};
  return e.koumoku[static_cast<std::size_t>(NumberOf(field.substr(7)) - 1)];
}

// Line breaks as the calendar file writes them; the store keeps CR LF.
std::string LfLines(std::string_view text) { return ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n"); }

void AddText(icalcomponent* event, icalproperty* (*make)(const char*), const std::string& text) {
  if (!text.empty()) icalcomponent_add_property(event, make(LfLines(text).c_str()));
}

icalcomponent* EventOf(const ItiranType& e, const IcalFields& fields, const ChoiceLists& choices,
                       std::string_view dataSetName, icaltimetype stamp) {
  if (!IsValidDate(e.timeline)) {
    throw TesmaError("番号 " + std::to_string(e.idNo) + " の日付 " + std::to_string(e.timeline) +
                     " は日付として読めないため、書き出せません");
  }
  icalcomponent* event = icalcomponent_new_vevent();
  icalcomponent_add_property(event, icalproperty_new_uid(IcalUidOf(dataSetName, e.idNo).c_str()));
  icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
  const int start = MinutesOf(e.time1);
  if (start < 0) {
    // No start time: an all-day event, which ends where the next day begins.
    icaltimetype day = DateOf(e.timeline);
    icaltimetype next = day;
    icaltime_adjust(&next, 1, 0, 0, 0);
    icalcomponent_add_property(event, icalproperty_new_dtstart(day));
    icalcomponent_add_property(event, icalproperty_new_dtend(next));
  } else {
    icalcomponent_add_property(event, icalproperty_new_dtstart(FloatingOf(e.timeline, start)));
    const int end = MinutesOf(e.time2);
    if (end >= 0) {
      icaltimetype until = FloatingOf(e.timeline, end);
      // An end before the start is on the next day (a night shift).
      if (end <= start) icaltime_adjust(&until, 1, 0, 0, 0);
      icalcomponent_add_property(event, icalproperty_new_dtend(until));
    }
  }
  AddText(event, icalproperty_new_summary, ValueOfField(e, fields.summary));
  AddText(event, icalproperty_new_location, ValueOfField(e, fields.location));
  std::string description = ValueOfField(e, fields.description);
  // The memo follows after a blank line, the same separation the import splits at.
  if (fields.description.empty()) {
    description = e.Memo;
  } else if (!e.Memo.empty()) {
    description += "\n\n" + e.Memo;
  }
  AddText(event, icalproperty_new_description, description);
  AddText(event, icalproperty_new_url, e.URL);
  for (int list = 1; list <= 3; ++list) {
    const std::int32_t id = e.select[static_cast<std::size_t>(list - 1)];
    if (id == 0) continue;
    const std::string text = choices.ChoiceText(list, id);
    if (text.empty() || text == kNoChoice) continue;
    icalproperty* category =
        icalproperty_new_categories(ReplaceAll(ReplaceAll(text, ",", kCommaMark), ";", kSemicolonMark).c_str());
    icalparameter* which = icalparameter_new_x(std::to_string(list).c_str());
    icalparameter_set_xname(which, kListParameter);
    icalproperty_add_parameter(category, which);
    icalcomponent_add_property(event, category);
  }
  return event;
}

// ---- reading ----

// The offset of the first byte that is no well-formed UTF-8, npos when there is none. A NUL counts as
// such a byte: the parser would stop there.
std::size_t BadUtf8At(std::string_view s) {
  bool nonAscii = false;
  return std::min(Utf8ErrorAt(s, nonAscii), s.find('\0'));
}

// The text with its folded lines joined. A writer may fold inside a character, so the bytes are checked
// only once they are joined; folds keeps where each fold was, to name the file's line.
std::string Unfold(std::string_view text, std::vector<std::size_t>& folds) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', lf + 1)) {
    if (lf + 1 >= text.size() || (text[lf + 1] != ' ' && text[lf + 1] != '\t')) continue;
    const std::size_t end = lf > from && text[lf - 1] == '\r' ? lf - 1 : lf;
    out.append(text.substr(from, end - from));
    folds.push_back(out.size());
    from = lf + 2;
  }
  out.append(text.substr(from));
  return out;
}

int LineOfOffset(std::string_view unfolded, const std::vector<std::size_t>& folds, std::size_t offset) {
  const auto lineEnds = std::count(unfolded.begin(), unfolded.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
  const auto foldsBefore = std::upper_bound(folds.begin(), folds.end(), offset) - folds.begin();
  return 1 + static_cast<int>(lineEnds + foldsBefore);
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// A moment as the import sees it: a date alone, a floating time (the same wall-clock time everywhere), or
// a fixed moment (seconds since the epoch, UTC).
struct Moment {
  bool isDate = false;
  bool floating = false;
  std::int64_t seconds = 0;  // of the wall-clock time for dates and floating times
};

Moment MomentOf(icaltimetype t) {
  Moment m;
  m.isDate = t.is_date != 0;
  m.floating = m.isDate || t.zone == nullptr;
  if (!m.floating) t = icaltime_convert_to_zone(t, icaltimezone_get_utc_timezone());
  m.seconds = DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 +
              (m.isDate ? 0 : t.hour * 3600 + t.minute * 60 + t.second);
  return m;
}

struct LocalTime {
  std::int32_t date = 0;  // 0 when the moment lies outside the years 1..9999
  int minutes = -1;       // -1 for a date alone
};

LocalTime LocalOf(const Moment& m) {
  LocalTime local;
  std::tm tm{};
  if (m.floating) {
    // Civil from days, the inverse of DaysFromCivil.
    std::int64_t days = m.seconds >= 0 ? m.seconds / 86400 : (m.seconds - 86399) / 86400;
    std::int64_t secs = m.seconds - days * 86400;
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned mo = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (mo <= 2);
    if (y < 1 || y > 9999) return local;
    local.date = static_cast<std::int32_t>(y * 10000 + mo * 100 + d);
    if (!m.isDate) local.minutes = static_cast<int>(secs / 60);
    return local;
  }
  const auto t = static_cast<std::time_t>(m.seconds);
  if (!localtime_r(&t, &tm)) return local;
  const long y = tm.tm_year + 1900L;
  if (y < 1 || y > 9999) return local;
  local.date = static_cast<std::int32_t>(y * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday);
  local.minutes = tm.tm_hour * 60 + tm.tm_min;
  return local;
}

// A date-time property's value with its time zone: the file's VTIMEZONE of that TZID, else the zone of
// that name the system knows; a TZID neither knows leaves the time floating.
icaltimetype TimeOf(icalproperty* prop, icalcomponent* event) {
  icaltimetype t = icalproperty_get_datetime_with_component(prop, event);
  if (icaltime_is_null_time(t) || t.is_date || t.zone) return t;
  if (icalparameter* tzid = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER)) {
    if (const char* name = icalparameter_get_tzid(tzid)) {
      if (icaltimezone* zone = icaltimezone_get_builtin_timezone(name)) t.zone = zone;
    }
  }
  return t;
}

// The same moment in the same form on every reading: UTC for fixed moments.
std::string KeyOf(icaltimetype t) {
  if (!t.is_date && t.zone && t.zone != icaltimezone_get_utc_timezone())
    t = icaltime_convert_to_zone(t, icaltimezone_get_utc_timezone());
  char* text = icaltime_as_ical_string_r(t);
  std::string key = text ? text : "";
  icalmemory_free_buffer(text);
  return key;
}

std::string SingleLine(std::string_view text) { return ReplaceAll(ReplaceAll(LfLines(text), "\n", " "), "\t", " "); }

std::string TextOf(const char* text) { return text ? std::string(text) : std::string(); }

// One VEVENT's texts, read once for all its occurrences.
struct EventTexts {
  std::string uid, summary, location, description, url;
  std::vector<std::pair<int, std::string>> categories;
};

EventTexts TextsOf(icalcomponent* event) {
  EventTexts t;
  t.uid = TextOf(icalcomponent_get_uid(event));
  t.summary = SingleLine(TextOf(icalcomponent_get_summary(event)));
  t.location = SingleLine(TextOf(icalcomponent_get_location(event)));
  t.description = LfLines(TextOf(icalcomponent_get_description(event)));
  if (icalproperty* url = icalcomponent_get_first_property(event, ICAL_URL_PROPERTY))
    t.url = SingleLine(TextOf(icalproperty_get_url(url)));
  for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_CATEGORIES_PROPERTY); p;
       p = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY)) {
    int list = 0;
    for (icalparameter* x = icalproperty_get_first_parameter(p, ICAL_X_PARAMETER); x;
         x = icalproperty_get_next_parameter(p, ICAL_X_PARAMETER)) {
      const char* name = icalparameter_get_xname(x);
      const std::string value = TextOf(icalparameter_get_xvalue(x));
      if (name && std::string_view(name) == kListParameter && (value == "1" || value == "2" || value == "3"))
        list = value[0] - '0';
    }
    std::string text = SingleLine(TextOf(icalproperty_get_categories(p)));
    if (!text.empty()) t.categories.emplace_back(list, std::move(text));
  }
  return t;
}

// Refuses a text Shift-JIS cannot hold, naming the event; puts every text in its stored form.
void CheckTexts(EventTexts& t, std::int32_t date) {
  std::vector<std::string*> texts{&t.summary, &t.location, &t.description, &t.url};
  for (auto& c : t.categories) texts.push_back(&c.second);
  for (std::string* text : texts) {
    const std::string bad = FirstUnmappableChar(*text);
    if (!bad.empty()) {
      const std::string name = t.summary.empty() ? t.uid : t.summary;
      throw TesmaError("予定「" + name + "」(" + ExportDateText(date) + ") の「" + bad +
                       "」は Shift-JIS にない文字のため、取り込めません");
    }
    *text = Cp932RoundTrip(*text);
  }
}

bool Earlier(const IcalOccurrence& a, const IcalOccurrence& b) {
  if (a.timeline != b.timeline) return a.timeline < b.timeline;
  const int ta = a.time1.empty() ? -1 : NumberOf(a.time1), tb = b.time1.empty() ? -1 : NumberOf(b.time1);
  return ta < tb;
}

class Reader {
 public:
  Reader(std::int32_t from, std::int32_t to) : from_(from), to_(to) {}

  void Read(icalcomponent* calendar) {
    // Occurrences that another VEVENT of the same UID replaces (RECURRENCE-ID).
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
      if (icalproperty* rid = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY)) {
        icaltimetype t = TimeOf(rid, e);
        if (!icaltime_is_null_time(t)) replaced_.insert(TextOf(icalcomponent_get_uid(e)) + "\n" + KeyOf(t));
      }
    }
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
      ReadEvent(e);
      Trim(2 * kIcalMaxOccurrences);
    }
  }

  IcalReadResult Finish() {
    Trim(kIcalMaxOccurrences);
    std::stable_sort(result_.occurrences.begin(), result_.occurrences.end(), Earlier);
    return std::move(result_);
  }

 private:
  // Once there are more than `over` occurrences, keeps the earliest the import can take.
  void Trim(std::size_t over) {
    auto& all = result_.occurrences;
    if (all.size() <= over) return;
    std::stable_sort(all.begin(), all.end(), Earlier);
    all.resize(kIcalMaxOccurrences);
    result_.cut = true;
  }

  void ReadEvent(icalcomponent* event) {
    icalproperty* startProp = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icaltimetype start = startProp ? TimeOf(startProp, event) : icaltime_null_time();
    if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start)) {
      ++result_.withoutStart;
      return;
    }
    // The length of each occurrence, from DTEND or DURATION.
    std::int64_t length = -1;
    if (!start.is_date) {
      icaltimetype end = icaltime_null_time();
      if (icalproperty* endProp = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        end = TimeOf(endProp, event);
      } else if (icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        end = icaltime_add(start, icalcomponent_get_duration(event));
      }
      if (!icaltime_is_null_time(end) && !end.is_date) length = MomentOf(end).seconds - MomentOf(start).seconds;
    }
    EventTexts texts = TextsOf(event);
    bool checked = false;
    std::size_t taken = 0;
    std::set<std::string> seen;
    const bool replacement = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
    std::string recurrenceOfReplacement;
    if (replacement) {
      recurrenceOfReplacement =
          KeyOf(TimeOf(icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY), event));
    }
    const bool recurring = !replacement && (icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
                                            icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY));

    // Takes one occurrence; false once the event has given more than the import can take.
    auto take = [&](icaltimetype at) {
      if (!at.is_date && start.zone && !at.zone) at.zone = start.zone;
      std::string key;
      if (recurring) {
        key = KeyOf(at);
        if (!seen.insert(key).second) return true;
        if (replaced_.count(texts.uid + "\n" + key)) return true;
        if (icalproperty_recurrence_is_excluded(event, &start, &at)) return true;
      } else if (replacement) {
        key = recurrenceOfReplacement;
      }
      const Moment moment = MomentOf(at);
      const LocalTime local = LocalOf(moment);
      if (local.date == 0 || local.date < from_ || local.date > to_) return true;
      if (!checked) {
        CheckTexts(texts, local.date);
        checked = true;
      }
      if (++taken > kIcalMaxOccurrences) {
        result_.cut = true;
        return false;
      }
      IcalOccurrence o;
      o.uid = texts.uid;
      o.recurrence = std::move(key);
      o.timeline = local.date;
      if (local.minutes >= 0) {
        o.time1 = std::to_string(local.minutes / 60 * 100 + local.minutes % 60);
        if (length > 0) {
          Moment end = moment;
          end.seconds += length;
          const LocalTime until = LocalOf(end);
          // An end on a later day has no place in the entry's end time.
          if (until.date == local.date) o.time2 = std::to_string(until.minutes / 60 * 100 + until.minutes % 60);
        }
      }
      o.summary = texts.summary;
      o.location = texts.location;
      o.description = texts.description;
      o.url = texts.url;
      o.categories = texts.categories;
      result_.occurrences.push_back(std::move(o));
      return true;
    };

    if (!recurring) {
      take(start);
      return;
    }
    // The start is the first occurrence even where the rule would not give it.
    if (!take(start)) return;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
      if (!ExpandRule(icalproperty_get_rrule(p), start, take)) return;
    }
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
      icaltimetype at = TimeOf(p, event);
      if (icaltime_is_null_time(at)) {
        struct icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
        at = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
        if (!at.is_date && !at.zone) at.zone = start.zone;
      }
      if (!icaltime_is_null_time(at) && icaltime_is_valid_time(at) && !take(at)) return;
    }
  }

  template <typename Take>
  bool ExpandRule(struct icalrecurrencetype rule, icaltimetype start, Take& take) {
    icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
    if (!it) return true;
    // Rules finer than a day are started near the range, so that the years before it are not stepped
    // through a second at a time.
    if (rule.count == 0 && (rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE ||
                            rule.freq == ICAL_HOURLY_RECURRENCE)) {
      icaltimetype near = start;
      near.year = from_ / 10000;
      near.month = from_ / 100 % 100;
      near.day = from_ % 100;
      near.hour = near.minute = near.second = 0;
      icaltime_adjust(&near, -2, 0, 0, 0);
      if (icaltime_compare(near, start) > 0) icalrecur_iterator_set_start(it, near);
    }
    bool more = true;
    int steps = 0;
    for (icaltimetype at = icalrecur_iterator_next(it); !icaltime_is_null_time(at); at = icalrecur_iterator_next(it)) {
      if (++steps > kMaxRuleSteps) {
        result_.cut = true;
        break;
      }
      if (!at.is_date && start.zone) at.zone = start.zone;
      const LocalTime local = LocalOf(MomentOf(at));
      if (local.date > to_ || (local.date == 0 && at.year > 9999)) break;
      if (!take(at)) {
        more = false;
        break;
      }
    }
    icalrecur_iterator_free(it);
    return more;
  }

  std::int32_t from_, to_;
  std::set<std::string> replaced_;
  IcalReadResult result_;
};

// ---- importing ----

struct ChoiceIndex {
  std::map<std::string, std::int32_t, std::less<>> idOfText;
  std::int32_t maxId = 0;
  std::vector<std::string> added;
  std::int32_t IdOf(std::string_view text) {
    std::string stored = Cp932CutToBytes(text, kChoiceTextBytes);
    if (stored.empty() || stored == kNoChoice) return 0;
    auto it = idOfText.find(stored);
    if (it != idOfText.end()) return it->second;
    std::int32_t id = maxId + 1 + static_cast<std::int32_t>(added.size());
    idOfText.emplace(stored, id);
    added.push_back(std::move(stored));
    return id;
  }
  bool Has(std::string_view text) const { return idOfText.count(Cp932CutToBytes(text, kChoiceTextBytes)) > 0; }
};

std::array<ChoiceIndex, 3> ReadChoiceIndex(Connection& target) {
  std::array<ChoiceIndex, 3> index;
  if (!target.TableExists("SelectTable")) return index;
  Rows rows =
      target.Select("SELECT selectSyu,id,SelectStr FROM SelectTable WHERE selectSyu BETWEEN 1 AND 3 ORDER BY id");
  for (rows.First(); !rows.Eof(); rows.Next()) {
    auto list = static_cast<std::size_t>(VariantInt(rows.Field("selectSyu"), 0) - 1);
    auto id = static_cast<std::int32_t>(VariantInt(rows.Field("id"), 0));
    index[list].idOfText.emplace(VariantText(rows.Field("SelectStr"), ""), id);
    index[list].maxId = std::max(index[list].maxId, id);
  }
  return index;
}

// The choice of each list: a category that names its list goes there; any other goes to the first free
// list that already has it as a choice, else to the first free list.
std::array<std::int32_t, 3> ChoicesOf(const std::vector<std::pair<int, std::string>>& categories,
                                      std::array<ChoiceIndex, 3>& index) {
  std::array<std::int32_t, 3> ids{};
  std::array<bool, 3> used{};
  std::vector<const std::string*> rest;
  for (const auto& [list, text] : categories) {
    if (list >= 1 && list <= 3 && !used[static_cast<std::size_t>(list - 1)]) {
      used[static_cast<std::size_t>(list - 1)] = true;
      ids[static_cast<std::size_t>(list - 1)] = index[static_cast<std::size_t>(list - 1)].IdOf(text);
    } else {
      rest.push_back(&text);
    }
  }
  for (const std::string* text : rest) {
    std::size_t list = 3;
    for (std::size_t l = 0; l < 3 && list == 3; ++l) {
      if (!used[l] && index[l].Has(*text)) list = l;
    }
    for (std::size_t l = 0; l < 3 && list == 3; ++l) {
      if (!used[l]) list = l;
    }
    if (list == 3) break;
    used[list] = true;
    ids[list] = index[list].IdOf(*text);
  }
  return ids;
}

}  // namespace

IcalFields DefaultIcalFields(const DefinitionTable& definitions) {
  IcalFields f;
  for (const TeigiType& d : definitions) {
    if (!IsTextField(d.fieldName)) continue;
    if (f.summary.empty() && d.shown) f.summary = d.fieldName;
    if (f.location.empty() && d.displayName == "場所") f.location = d.fieldName;
    if (f.description.empty() && d.displayName == "内容") f.description = d.fieldName;
  }
  return f;
}

std::string IcalUidOf(std::string_view dataSetName, std::int32_t idNo) {
  return kUidPrefix + Hex(dataSetName) + "-" + std::to_string(idNo);
}

std::string IcalTextOf(const std::vector<ItiranType>& entries, const IcalFields& fields, const ChoiceLists& choices,
                       std::string_view dataSetName, std::time_t stamp) {
  QuietLibical();
  Component calendar(icalcomponent_new_vcalendar());
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//tesma2//テスマ2//JA"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
  const icaltimetype stampTime = icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
  for (const ItiranType& e : entries)
    icalcomponent_add_component(calendar.get(), EventOf(e, fields, choices, dataSetName, stampTime));
  char* text = icalcomponent_as_ical_string_r(calendar.get());
  if (!text) throw TesmaError("iCalendar の形にできないため、書き出せません");
  std::string out(text);
  icalmemory_free_buffer(text);
  return ReplaceAll(ReplaceAll(out, kCommaMark, "\\,"), kSemicolonMark, "\\;");
}

std::filesystem::path WriteIcalExport(const std::filesystem::path& exportFolder, const std::vector<ItiranType>& entries,
                                      const IcalFields& fields, const ChoiceLists& choices,
                                      std::string_view dataSetName, std::int32_t today, std::time_t stamp) {
  // The whole text is made before a folder is, so a failure leaves none.
  const std::string text = IcalTextOf(entries, fields, choices, dataSetName, stamp);
  std::filesystem::path folder = MakeNumberedFolder(exportFolder / "ICAL", PeriodName(entries));
  std::filesystem::path file = folder / (std::to_string(today) + ".ics");
  WriteFileAtomic(file, text);
  return file;
}

IcalReadResult ReadIcal(std::string_view text, std::int32_t from, std::int32_t to) {
  QuietLibical();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::size_t> folds;
  const std::string owned = Unfold(text, folds);
  if (std::size_t bad = BadUtf8At(owned); bad != std::string_view::npos) {
    throw TesmaError("iCalendarファイルの" + std::to_string(LineOfOffset(owned, folds, bad)) +
                     "行目に UTF-8 として読めない文字があるため、取り込めません");
  }
  Component root(icalparser_parse_string(owned.c_str()));
  std::vector<icalcomponent*> calendars;
  if (root && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
    calendars.push_back(root.get());
  } else if (root && icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
    for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
         c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
      calendars.push_back(c);
  }
  if (calendars.empty()) throw TesmaError("iCalendar のファイルではない (VCALENDAR がない) ため、取り込めません");
  Reader reader(from, to);
  for (icalcomponent* c : calendars) reader.Read(c);
  return reader.Finish();
}

IcalReadResult ReadIcalFile(const std::filesystem::path& file, std::int32_t from, std::int32_t to) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw TesmaError(file.string() + " を開けません (" + SystemErrorText(errno) + ")");
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) throw TesmaError(file.string() + " を読めません (" + SystemErrorText(errno) + ")");
  return ReadIcal(bytes, from, to);
}

std::string IcalReadNotice(const IcalReadResult& result) {
  std::string notice;
  if (result.cut && !result.occurrences.empty()) {
    notice += "予定が" + std::to_string(kIcalMaxOccurrences) + "件を超えるため、" +
              ExportDateText(result.occurrences.back().timeline) + "までの" +
              std::to_string(result.occurrences.size()) + "件だけを取り込みます。";
  }
  if (result.withoutStart > 0) {
    if (!notice.empty()) notice += "\n";
    notice += "開始日時のない予定" + std::to_string(result.withoutStart) + "件は取り込みません。";
  }
  return notice;
}

IcalImportResult ImportIcal(Connection& target, const std::vector<IcalOccurrence>& occurrences,
                            const IcalFields& fields, std::string_view dataSetName) {
  for (const std::string* f : {&fields.summary, &fields.location, &fields.description}) {
    if (!f->empty() && !IsTextField(*f)) throw TesmaError("項目 " + *f + " には iCalendar の文字を入れられません");
  }
  IcalImportResult result;
  try {
    // Making the table's file attaches it, which cannot happen inside a transaction.
    if (!target.TableExists(kIcalUidTable)) target.Execute(kCreateIcalUidTable);
    std::array<ChoiceIndex, 3> choices = ReadChoiceIndex(target);
    // The text columns, each given once; SUMMARY wins a column it shares with another property.
    std::vector<std::string> textColumns;
    for (const std::string* f : {&fields.summary, &fields.location, &fields.description}) {
      if (!f->empty() && std::find(textColumns.begin(), textColumns.end(), *f) == textColumns.end())
        textColumns.push_back(*f);
    }
    std::vector<std::string> columns{"timeline", "time1", "time2", "URL", "select1", "select2", "select3", "Memo"};
    columns.insert(columns.end(), textColumns.begin(), textColumns.end());
    std::string insert = "INSERT INTO YoteiTable (", update = "UPDATE YoteiTable SET ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
      insert += (i ? "," : "") + columns[i];
      update += (i ? "," : "") + columns[i] + "=?";
    }
    insert += ",DelChk,TyusyutuChk) VALUES (";
    for (std::size_t i = 0; i < columns.size(); ++i) insert += i ? ",?" : "?";
    insert += ",0,0)";
    update += " WHERE idNo=?";

    Transaction transaction(target);
    // The entries imported before that are still there, read at once: a query per event would cost more
    // than the import itself.
    std::map<std::pair<std::string, std::string>, std::int64_t, std::less<>> known;
    Rows rows =
        target.Select("SELECT u.uid,u.recurrence,u.idNo FROM IcalUidTable u JOIN YoteiTable y ON y.idNo=u.idNo");
    for (int r = 0; r < rows.RowCount(); ++r)
      known[{std::string(rows.TextAt(r, 0)), std::string(rows.TextAt(r, 1))}] = VariantInt(rows.At(r, 2), 0);
    for (const IcalOccurrence& o : occurrences) {
      std::int64_t idNo = 0;
      bool own = false;
      if (!o.uid.empty()) {
        if (auto it = known.find(std::pair(o.uid, o.recurrence)); it != known.end()) idNo = it->second;
        if (idNo == 0 && o.recurrence.empty()) {
          if (std::int32_t id = OwnIdOf(o.uid, dataSetName);
              id > 0 && target.Select("SELECT idNo FROM YoteiTable WHERE idNo=?", {Value(id)}).RowCount() > 0) {
            idNo = id;
            own = true;
          }
        }
      }
      // DESCRIPTION: its first paragraph is the content field's when it fits there, the rest the memo.
      std::string content, memo = o.description;
      if (!fields.description.empty()) {
        const std::size_t blank = o.description.find("\n\n");
        std::string head = o.description.substr(0, blank);
        if (head.find('\n') == std::string::npos && Cp932Length(head) <= kTextFieldBytes) {
          content = std::move(head);
          memo = blank == std::string::npos ? std::string() : o.description.substr(blank + 2);
        }
      }
      const std::array<std::int32_t, 3> selects = ChoicesOf(o.categories, choices);
      Params values{Value(o.timeline),
                    o.time1.empty() ? Value() : Value(NumberOf(o.time1)),
                    o.time2.empty() ? Value() : Value(NumberOf(o.time2)),
                    Value(o.url),
                    Value(selects[0]),
                    Value(selects[1]),
                    Value(selects[2]),
                    Value(ReplaceAll(memo, "\n", "\r\n"))};
      for (const std::string& column : textColumns) {
        values.emplace_back(column == fields.summary ? o.summary : column == fields.location ? o.location : content);
      }
      if (idNo != 0) {
        values.emplace_back(idNo);
        target.Execute(update, values);
        // The texts may have changed: the next search by reading reads the entry again.
        ForgetReadings(target, idNo);
        ++result.updated;
      } else {
        target.Execute(insert, values);
        idNo = target.LastInsertId();
        ++result.added;
      }
      if (!o.uid.empty() && !own) {
        target.Execute("INSERT OR REPLACE INTO IcalUidTable (uid,recurrence,idNo) VALUES (?,?,?)",
                       {Value(o.uid), Value(o.recurrence), Value(idNo)});
        known[{o.uid, o.recurrence}] = idNo;
      }
    }
    for (std::size_t l = 0; l < 3; ++l) {
      for (std::size_t k = 0; k < choices[l].added.size(); ++k) {
        const std::int32_t id = choices[l].maxId + 1 + static_cast<std::int32_t>(k);
        target.Execute("INSERT INTO SelectTable (selectSyu,id,SortNo,SelectStr,HyojiChk) VALUES (?,?,?,?,1)",
                       {Value(static_cast<std::int64_t>(l + 1)), Value(id), Value(id), Value(choices[l].added[k])});
      }
    }
    transaction.Commit();
  } catch (const TesmaError& e) {
    throw TesmaError(std::string("取り込みに失敗したため、何も取り込んでいません。\n") + e.what());
  }
  return result;
}

}  // namespace tesma
