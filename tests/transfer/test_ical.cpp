/*
 * Checks calendar exchange in both directions. Going out, entries picked by ReadExportSet become
 * iCalendar text through IcalTextOf, or a file through WriteIcalExport. Coming in, ReadIcal
 * expands events into dated occurrences within a range, and ImportIcal stores them as entries,
 * remembering which event each came from so that a repeated import updates it. DefaultIcalFields
 * decides for both directions which columns hold title, place and description. Times are read in
 * the machine's zone, so tests that depend on it create a LocalZone before reading.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "common/sjis.h"
#include "common/tesma_error.h"
#include "store/entry_record.h"
#include "store/reading_table.h"
#include "transfer/export_files.h"
#include "transfer/ical.h"
#include "transfer_fixture.h"

namespace tesma {
namespace {

// Seconds since 1970: 2024-12-19 00:24:50 UTC, which the export writes as
// DTSTAMP:20241219T002450Z.
constexpr std::time_t kStamp = 1734567890;

// Local time as the machine says it, for one test.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    // The old value is copied before setenv, which may make the pointer from getenv invalid. tzset
    // then has the C library take over the new zone.
    if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  // Runs however the test ends, also when an ASSERT returns early, so the zone does not leak into
  // the next test.
  ~LocalZone() {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  // Tells a TZ that was not set from one set to an empty string; the two do not mean the same
  // zone, so each is restored as it was.
  bool hadOld_ = false;
};

// A long line is continued after a line end and one space; taking both out joins it again.
std::string Unfolded(const std::string& text) { return ReplaceAll(text, "\r\n ", ""); }

// Looks for a whole line, not a part of one. The line end put in front lets the first line match
// too.
bool HasLine(const std::string& text, const std::string& line) {
  return ("\r\n" + Unfolded(text)).find("\r\n" + line + "\r\n") != std::string::npos;
}

std::string Calendar(const std::string& events) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events + "END:VCALENDAR\r\n";
}

std::string Event(const std::string& uid, const std::string& body) {
  return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20250101T000000Z\r\n" + body + "END:VEVENT\r\n";
}

// Gives date, start-end and title/place on one line. Missing parts leave their separators: an
// all-day event reads "20250101 - 元日/".
std::string Summary(const IcalOccurrence& o) {
  return std::to_string(o.timeline) + " " + o.time1 + "-" + o.time2 + " " + o.summary + "/" + o.location;
}

std::vector<std::string> Summaries(const IcalReadResult& r) {
  std::vector<std::string> out;
  for (const auto& o : r.occurrences) out.push_back(Summary(o));
  return out;
}

class IcalTest : public test::TransferTest {
 protected:
  std::vector<ItiranType> Entries() {
    return EntriesOf(store.M1db().Select("SELECT * FROM YoteiTable ORDER BY timeline,time1,idNo"));
  }
  std::vector<ItiranType> Exported(const std::vector<std::int32_t>& ids) {
    return ReadExportSet(store.M1db(), ids, false);
  }
  IcalFields Fields() const { return DefaultIcalFields(store.Definitions()); }
  // A column name cannot be bound as a parameter, so it goes into the SQL text; the value and the
  // number are bound.
  void Set(std::int32_t id, const std::string& column, Value value) {
    store.M1db().Execute("UPDATE YoteiTable SET " + column + "=? WHERE idNo=?", {std::move(value), Value(id)});
  }
  // The table may not exist before the first import, and selecting from a missing table is an
  // error, so that case counts as 0.
  int UidRows() {
    return store.M1db().TableExists(kIcalUidTable) ? store.M1db().Select("SELECT uid FROM IcalUidTable").RowCount() : 0;
  }
};

TEST_F(IcalTest, TheFieldsComeFromTheFirstShownTextFieldAndTheCaptions) {
  IcalFields f = Fields();
  EXPECT_EQ(f.summary, "koumoku1");
  EXPECT_EQ(f.location, "koumoku2");
  EXPECT_EQ(f.description, "koumoku3");
  // With koumoku1 hidden the title moves on to koumoku2. The caption 場所 now belongs to koumoku5,
  // which makes that the place although koumoku2 comes earlier.
  DefinitionTable renamed = store.Definitions();
  for (TeigiType& d : renamed) {
    if (d.fieldName == "koumoku1") d.shown = false;
    if (d.fieldName == "koumoku2") d.displayName = "会場";
    if (d.fieldName == "koumoku5") d.displayName = "場所";
  }
  f = DefaultIcalFields(renamed);
  EXPECT_EQ(f.summary, "koumoku2");
  EXPECT_EQ(f.location, "koumoku5");
  EXPECT_EQ(f.description, "koumoku3");
}

TEST_F(IcalTest, EntriesBecomeEventsInFoldedUtf8Lines) {
  AddChoice(1, 1, "仕事");
  AddChoice(2, 4, "重要,至急;");
  store.LoadChoiceLists();
  // Long enough to need many folds, with characters of three bytes each, so a fold by bytes alone
  // would cut some of them.
  const std::string longMemo = RepeatText("検査の結果は二週間後に郵送でお届けします。", 12);
  const std::int32_t timed = Add(20240105, "打ち合わせ", Value(930), 1, "一行目\r\n二行目", "会議室A");
  Set(timed, "time2", Value(1100));
  Set(timed, "koumoku3", Value("予算"));
  Set(timed, "select2", Value(4));
  Set(timed, "URL", Value("https://example.org/a"));
  const std::int32_t allDay = Add(20240106, "休み");
  const std::int32_t night = Add(20240107, "夜勤", Value(2200));
  Set(night, "time2", Value(130));
  const std::int32_t memoOnly = Add(20240108, "健診", Value(0), 0, longMemo);

  const std::string text =
      IcalTextOf(Exported({timed, allDay, night, memoOnly}), Fields(), store.Choices(), "元", kStamp);

  // The first line feed must belong to a CR LF pair. The next check removes the pairs and allows
  // no single CR or LF to remain.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  EXPECT_EQ(ReplaceAll(text, "\r\n", "").find_first_of("\r\n"), std::string::npos) << "a bare line end";
  for (const std::string& line : SplitLines(text)) {
    // iCalendar limits a line to 75 bytes without its line end, and the space that starts a
    // continuation counts too.
    EXPECT_LE(line.size(), 75u) << line;
    // A fold never cuts a character: a continuation line starts on a whole one.
    if (line.size() > 1 && line[0] == ' ') {
      // In UTF-8 the bytes after the first one of a character have the form 10xxxxxx, so masking
      // with 0xC0 gives 0x80 for them.
      EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << line;
    }
  }
  // The end of an all-day event is exclusive, so the 6th ends on the 7th. The shift from 2200 to
  // 130 ends earlier than it starts and therefore on the next day. A start of 0 is midnight, not
  // an all-day event. Commas and semicolons in a text are escaped, and each category carries the
  // number of its choice list.
  const char* expected[] = {
      "BEGIN:VCALENDAR",
      "VERSION:2.0",
      "DTSTAMP:20241219T002450Z",
      "DTSTART:20240105T093000",
      "DTEND:20240105T110000",
      "SUMMARY:打ち合わせ",
      "LOCATION:会議室A",
      "DESCRIPTION:予算\\n\\n一行目\\n二行目",
      "URL:https://example.org/a",
      "CATEGORIES;X-TESMA2-LIST=1:仕事",
      "CATEGORIES;X-TESMA2-LIST=2:重要\\,至急\\;",
      "DTSTART;VALUE=DATE:20240106",
      "DTEND;VALUE=DATE:20240107",
      "DTSTART:20240107T220000",
      "DTEND:20240108T013000",
      "DTSTART:20240108T000000",
      "END:VCALENDAR",
  };
  for (const char* line : expected) EXPECT_TRUE(HasLine(text, line)) << line << "\n" << text;
  EXPECT_TRUE(HasLine(text, "UID:" + IcalUidOf("元", timed)));
  // The content field is empty here, but the empty line before the memo is still written. It lets
  // an import put the text back into the memo and not into the content field.
  EXPECT_TRUE(HasLine(text, "DESCRIPTION:\\n\\n" + longMemo)) << "the long memo, unfolded";
  // The UID depends on the data set's name and on the entry's number, since numbers repeat from
  // one data set to another.
  EXPECT_NE(IcalUidOf("元", timed), IcalUidOf("先", timed));
  EXPECT_NE(IcalUidOf("元", timed), IcalUidOf("元", allDay));
}

TEST_F(IcalTest, AnExportGoesIntoANumberedFolderOfItsOwn) {
  const std::int32_t id = Add(20240105, "打ち合わせ");
  const std::filesystem::path root = program / "docs" / kExportRootName;
  // As with the other exports, the folder takes the entries' date and the next free number, and
  // the file takes the day passed in.
  const auto first = WriteIcalExport(root, Exported({id}), Fields(), store.Choices(), "元", 20261219, kStamp);
  const auto second = WriteIcalExport(root, Exported({id}), Fields(), store.Choices(), "元", 20261219, kStamp);
  EXPECT_EQ(first, root / "ICAL" / "20240105_001" / "20261219.ics");
  EXPECT_EQ(second, root / "ICAL" / "20240105_002" / "20261219.ics");
  EXPECT_TRUE(HasLine(test::ReadBytes(first), "SUMMARY:打ち合わせ"));
}

TEST(IcalRead, AMailProgramsCalendarGivesEveryOccurrenceInLocalTime) {
  LocalZone tokyo("Asia/Tokyo");
  // Both ends of the range belong to it: the holiday on its first day is read.
  const IcalReadResult r = ReadIcalFile(test::Fixture("mail_calendar.ics"), 20250101, 20250131);
  EXPECT_FALSE(r.cut);
  EXPECT_EQ(r.withoutStart, 0u);
  // The weekly meeting without its excluded 13th, its 20th replaced by the event that moves it; the
  // all-day holiday; the call given in UTC; nothing of March.
  EXPECT_EQ(Summaries(r), (std::vector<std::string>{
                              "20250101 - 元日/",
                              "20250106 1000-1130 定例会議/第二会議室",
                              "20250110 1030-1100 海外との電話/",
                              "20250120 1300-1430 定例会議（時間変更）/第二会議室",
                              "20250122 1400-1500 健康診断/市民病院",
                              "20250127 1000-1130 定例会議/第二会議室",
                          }));
  const IcalOccurrence& checkup = r.occurrences[4];
  EXPECT_EQ(checkup.description,
            "持ち物：保険証、問診票、筆記用具。\n受付は十三時四十五分までに一階の総合受付で済ませてください。\n"
            "当日は朝食を抜いてお越しください。検査の結果は二週間後に郵送でお届けします。");
  EXPECT_EQ(checkup.url, "https://example.org/checkup");
  EXPECT_EQ(r.occurrences[1].categories, (std::vector<std::pair<int, std::string>>{{0, "仕事"}}));
  // Each occurrence of the meeting is an entry of its own; the single events have no recurrence.
  EXPECT_NE(r.occurrences[1].recurrence, r.occurrences[5].recurrence);
  // The moved meeting keeps the UID of its series. A UID alone therefore does not identify an
  // entry; the recurrence has to be compared as well.
  EXPECT_EQ(r.occurrences[1].uid, r.occurrences[3].uid);
  EXPECT_EQ(checkup.recurrence, "");
}

TEST(IcalRead, TimesFollowTheMachinesZone) {
  // Berlin is eight hours behind Tokyo in January, so the meeting from 10:00 to 11:30 becomes 2:00
  // to 3:30. The all-day holiday has no time to convert and stays on the 1st.
  LocalZone berlin("Europe/Berlin");
  const IcalReadResult r = ReadIcalFile(test::Fixture("mail_calendar.ics"), 20250101, 20250106);
  EXPECT_EQ(Summaries(r), (std::vector<std::string>{"20250101 - 元日/", "20250106 200-330 定例会議/第二会議室"}));
  // A floating time is the same wall-clock time everywhere.
  const IcalReadResult floating =
      ReadIcal(Calendar(Event("f", "DTSTART:20250106T090000\r\nSUMMARY:朝礼\r\n")), 20250101, 20250131);
  EXPECT_EQ(Summaries(floating), std::vector<std::string>{"20250106 900- 朝礼/"});
}

TEST(IcalRead, FoldsInsideACharacterAndDurationsAreRead) {
  LocalZone tokyo("Asia/Tokyo");
  // "会議" is E4 BC 9A E8 AD B0; this writer folded between E8 and AD.
  const std::string text = Calendar(Event(
      "d", "DTSTART;TZID=Asia/Tokyo:20250106T090000\r\nDURATION:PT1H30M\r\nSUMMARY:\xE4\xBC\x9A\xE8\r\n \xAD\xB0\r\n"));
  // Lines have to be joined as bytes before the text is checked as UTF-8, or both halves of the
  // character would be refused. The end is the start plus the duration: 9:00 and 1:30 give 1030.
  EXPECT_EQ(Summaries(ReadIcal(text, 20250101, 20250131)), std::vector<std::string>{"20250106 900-1030 会議/"});
}

TEST(IcalRead, WhatCannotBeImportedIsRefusedWithTheLineOrTheEvent) {
  LocalZone tokyo("Asia/Tokyo");
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"BEGIN:VCARD\r\nFN:山田\r\nEND:VCARD\r\n",
       "iCalendar のファイルではない (VCALENDAR がない) ため、取り込めません"},
      {"", "iCalendar のファイルではない (VCALENDAR がない) ため、取り込めません"},
      {Calendar(Event("a", "DTSTART:20250110T090000\r\nSUMMARY:" + Cp932Encode("会議") + "\r\n")),
       "iCalendarファイルの8行目に UTF-8 として読めない文字があるため、取り込めません"},
      {Calendar(Event("b", "DTSTART:20250110T120000\r\nSUMMARY:𠮷野家で昼食\r\n")),
       "予定「𠮷野家で昼食」(2025年 1月10日 (金)) の「𠮷」は Shift-JIS にない文字のため、取り込めません"},
      {Calendar(Event("c", "DTSTART;VALUE=DATE:20250111\r\nSUMMARY:会議\r\nLOCATION:🏠\r\n")),
       "予定「会議」(2025年 1月11日 (土)) の「🏠」は Shift-JIS にない文字のため、取り込めません"},
  };
  for (const auto& c : cases) {
    try {
      ReadIcal(c.text, 20250101, 20250131);
      // Adds a failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const TesmaError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // An event outside the range is not imported, so it does not stop the others.
  const IcalReadResult outside = ReadIcal(
      Calendar(Event("b", "DTSTART:20250210T120000\r\nSUMMARY:𠮷野家\r\n") +
               Event("d", "DTSTART:20250110T120000\r\nSUMMARY:〜昼食〜\r\n") + Event("e", "SUMMARY:日時なし\r\n")),
      20250101, 20250131);
  // Texts take the form the program's files give back.
  EXPECT_EQ(Summaries(outside), std::vector<std::string>{"20250110 1200- ～昼食～/"});
  // An event without a start has no date to be stored under. It is left out and counted for the
  // notice, and the rest is imported.
  EXPECT_EQ(outside.withoutStart, 1u);
  EXPECT_EQ(IcalReadNotice(outside), "開始日時のない予定1件は取り込みません。");
}

TEST(IcalRead, AtMostTheEarliestTenThousandOccurrencesAreTaken) {
  LocalZone tokyo("Asia/Tokyo");
  // The last event repeats every second without an end, so reading can finish only if the
  // expansion itself stops at the limit.
  const IcalReadResult r =
      ReadIcal(Calendar(Event("daily", "DTSTART:20100101T090000\r\nRRULE:FREQ=DAILY;COUNT=20000\r\nSUMMARY:日課\r\n") +
                        Event("once", "DTSTART;VALUE=DATE:20050601\r\nSUMMARY:一度\r\n") +
                        Event("endless", "DTSTART:20000101T000000\r\nRRULE:FREQ=SECONDLY\r\nSUMMARY:毎秒\r\n")),
               20000101, 20991231);
  // The limit applies to all events together by time, not by their order in the file: the daily
  // event stands first and yet gets no place.
  ASSERT_EQ(r.occurrences.size(), kIcalMaxOccurrences);
  EXPECT_TRUE(r.cut);
  // Every second of the first hours of 2000 comes before the rest.
  EXPECT_EQ(Summary(r.occurrences.front()), "20000101 0- 毎秒/");
  // The 10,000th second is 9,999 seconds after midnight, 2:46:39. Times have no seconds, so it
  // reads 246.
  EXPECT_EQ(Summary(r.occurrences.back()), "20000101 246- 毎秒/");
  EXPECT_EQ(IcalReadNotice(r), "予定が10000件を超えるため、2000年 1月 1日 (土)までの10000件だけを取り込みます。");

  // Without the endless event there are 20,001 occurrences, still too many. The single event from
  // 2005 comes second in the file but first by date.
  const IcalReadResult daily =
      ReadIcal(Calendar(Event("daily", "DTSTART:20100101T090000\r\nRRULE:FREQ=DAILY;COUNT=20000\r\nSUMMARY:日課\r\n") +
                        Event("once", "DTSTART;VALUE=DATE:20050601\r\nSUMMARY:一度\r\n")),
               20000101, 20991231);
  ASSERT_EQ(daily.occurrences.size(), kIcalMaxOccurrences);
  EXPECT_EQ(Summary(daily.occurrences.front()), "20050601 - 一度/");
  // The single event and the first 9,999 days from 2010-01-01.
  EXPECT_EQ(Summary(daily.occurrences.back()), "20370517 900- 日課/");
}

TEST_F(IcalTest, EntriesComeBackFromAnExportIntoANewDataSet) {
  LocalZone tokyo("Asia/Tokyo");
  AddChoice(1, 1, "仕事");
  AddChoice(1, 2, "私用");
  // The comma belongs to the text. Unless it is escaped, the import would make two choices of this
  // one.
  AddChoice(2, 3, "重要,至急");
  AddChoice(3, 7, "山田");
  store.LoadChoiceLists();
  const std::int32_t a = Add(20240105, "打ち合わせ", Value(930), 2, "一行目\r\n\r\n三行目", "会議室A");
  Set(a, "time2", Value(1100));
  Set(a, "koumoku3", Value("予算の確認"));
  Set(a, "select2", Value(3));
  Set(a, "select3", Value(7));
  Set(a, "URL", Value("https://example.org/a?b=1&c=2"));
  const std::int32_t b = Add(20240106, "休み");
  const std::int32_t c = Add(20240107, "夜勤", Value(2200), 1);
  Set(c, "time2", Value(130));
  // Midnight with no end: it must come back with time 0 and not as an all-day entry.
  const std::int32_t d = Add(20240108, "健診", Value(0), 0, "メモだけ");
  const std::vector<ItiranType> before = Exported({a, b, c, d});
  // Choices are kept as texts, because the new data set numbers them differently. They are
  // collected here, before the store changes to the other data set and its lists.
  std::vector<std::array<std::string, 3>> choicesBefore;
  for (const ItiranType& e : before)
    choicesBefore.push_back(
        {store.ChoiceText(1, e.select[0]), store.ChoiceText(2, e.select[1]), store.ChoiceText(3, e.select[2])});
  const std::string text = IcalTextOf(before, Fields(), store.Choices(), "元", kStamp);

  // From here on the store works on the other data set, which has none of these choices yet.
  UseDataSet("先");
  IcalReadResult read = ReadIcal(text, 20240101, 20241231);
  IcalImportResult result = ImportIcal(store.M1db(), read.occurrences, Fields(), "先");
  EXPECT_EQ(result.added, 4u);
  // The import has added choices to the database; the lists in memory learn of them only by
  // loading again.
  store.LoadChoiceLists();
  const std::vector<ItiranType> after = Entries();
  ASSERT_EQ(after.size(), before.size());
  // Both lists are in date order and each entry has its own date, so equal positions are the same
  // entry.
  for (std::size_t i = 0; i < after.size(); ++i) {
    const ItiranType &x = before[i], &y = after[i];
    EXPECT_EQ(y.timeline, x.timeline) << i;
    EXPECT_EQ(y.time1, x.time1) << i;
    // The end of a night shift lies on the next day: the entry keeps its start only.
    EXPECT_EQ(y.time2, i == 2 ? "" : x.time2) << i;
    EXPECT_EQ(y.koumoku, x.koumoku) << i;
    EXPECT_EQ(y.URL, x.URL) << i;
    EXPECT_EQ(y.Memo, x.Memo) << i;
    const std::array<std::string, 3> choices{store.ChoiceText(1, y.select[0]), store.ChoiceText(2, y.select[1]),
                                             store.ChoiceText(3, y.select[2])};
    EXPECT_EQ(choices, choicesBefore[i]) << i;
  }
  // New choices are numbered as the entries first use them: the first entry has 私用, the third 仕事.
  // In the old data set the numbers were the other way round.
  EXPECT_EQ(ChoiceRows(1), (std::vector<std::string>{"1:私用", "2:仕事"}));
  EXPECT_EQ(ChoiceRows(2), std::vector<std::string>{"1:重要,至急"});
  EXPECT_EQ(ChoiceRows(3), std::vector<std::string>{"1:山田"});

  // The same file again updates every entry and duplicates none.
  result = ImportIcal(store.M1db(), ReadIcal(text, 20240101, 20241231).occurrences, Fields(), "先");
  // The first import stored where each entry came from, and the same occurrences are found again
  // by that. The choices are found by their text.
  EXPECT_EQ(result.added, 0u);
  EXPECT_EQ(result.updated, 4u);
  EXPECT_EQ(Entries().size(), 4u);
  EXPECT_EQ(ChoiceRows(1).size(), 2u);
}

TEST_F(IcalTest, AnEventImportedBeforeIsUpdatedOccurrenceByOccurrence) {
  LocalZone tokyo("Asia/Tokyo");
  std::string text = test::ReadBytes(test::Fixture("mail_calendar.ics"));
  ImportIcal(store.M1db(), ReadIcal(text, 20250101, 20250131).occurrences, Fields(), "元");
  ASSERT_EQ(EntryCount(), 6);
  EXPECT_EQ(UidRows(), 6);
  // The checkup moved by an hour, the meeting now weekly until March.
  text = ReplaceAll(text, "20250122T150000", "20250122T160000");
  // The end had to be moved before the start. The other way round, the start moved to 15:00 would
  // be changed again to 16:00 together with the end.
  text = ReplaceAll(text, "20250122T140000", "20250122T150000");
  text = ReplaceAll(text, "UNTIL=20250131T010000Z", "UNTIL=20250228T010000Z");
  IcalImportResult result = ImportIcal(store.M1db(), ReadIcal(text, 20250101, 20250228).occurrences, Fields(), "元");
  // All six entries of January are found again and count as updated, though only the checkup has
  // changed.
  EXPECT_EQ(result.updated, 6u);
  // February 2025 has four Mondays: the 3rd, 10th, 17th and 24th.
  EXPECT_EQ(result.added, 4u);  // the meetings of February
  EXPECT_EQ(EntryCount(), 10);
  Rows checkup = store.M1db().Select("SELECT time1,time2,koumoku2,Memo FROM YoteiTable WHERE koumoku1='健康診断'");
  ASSERT_EQ(checkup.RowCount(), 1);
  // The entry has taken over the new hours in place; the single row found above shows that no
  // second checkup was added.
  EXPECT_EQ(VariantInt(checkup.At(0, 0), 0), 1500);
  EXPECT_EQ(VariantInt(checkup.At(0, 1), 0), 1600);
  EXPECT_EQ(VariantText(checkup.At(0, 2), ""), "市民病院");
  // Several lines do not fit the content field: the whole description is the memo.
  EXPECT_EQ(VariantText(checkup.At(0, 3), "").substr(0, 60),
            std::string("持ち物：保険証、問診票、筆記用具。\r\n受付は").substr(0, 60));
}

TEST_F(IcalTest, ItsOwnExportIntoTheSameDataSetUpdatesTheEntries) {
  const std::int32_t a = Add(20240105, "打ち合わせ", Value(930));
  const std::string text = IcalTextOf(Exported({a}), Fields(), store.Choices(), "元", kStamp);
  // Changed after the export, so the import has something to put back.
  Set(a, "koumoku1", Value("書き換えた"));
  CreateReadingTableIfMissing(store.M1db());
  // A reading for the present text, put in so that its removal by the import can be seen.
  store.M1db().Execute("INSERT INTO YomiTable (YomiId,SourceKey,Yomi1) VALUES (?,0,'カキカエタ')", {Value(a)});
  IcalImportResult result = ImportIcal(store.M1db(), ReadIcal(text, 20240101, 20241231).occurrences, Fields(), "元");
  // No calendar was imported before. The entry is recognised by the UID that the export built from
  // the data set's name and its number.
  EXPECT_EQ(result.updated, 1u);
  EXPECT_EQ(EntryCount(), 1);
  EXPECT_EQ(Entries()[0].koumoku[0], "打ち合わせ");
  // The reading of the old text is gone with it: the next search by reading reads the entry again.
  EXPECT_EQ(EntriesWithoutReadings(store.M1db(), ReadingCheck::Missing), std::vector<std::int64_t>{a});
  // Another data set's export is a new entry.
  result = ImportIcal(store.M1db(), ReadIcal(text, 20240101, 20241231).occurrences, Fields(), "別");
  // The text and the database are the same as before; just the name passed in differs, so the UID
  // no longer counts as the data set's own.
  EXPECT_EQ(result.added, 1u);
  EXPECT_EQ(EntryCount(), 2);
}

TEST_F(IcalTest, AFailedImportLeavesNothingBehind) {
  LocalZone tokyo("Asia/Tokyo");
  AddChoice(1, 1, "私用");
  Add(20240101, "前からある");
  // The trigger needs the names under which the connection really holds the table, not the one
  // used in the program's queries.
  auto [table, schema] = store.M1db().Resolve("YoteiTable");
  // Makes the insert of the checkup fail. It is the fifth of six occurrences by date, so the
  // import breaks off with other events already read. As a TEMP trigger it belongs to the
  // connection and is not stored in the data files.
  store.M1db().Execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON \"" + schema + "\".\"" + table +
                       "\" WHEN NEW.koumoku1='健康診断' BEGIN SELECT RAISE(ABORT,'disk I/O error'); END");
  try {
    ImportIcal(store.M1db(), ReadIcalFile(test::Fixture("mail_calendar.ics"), 20250101, 20250131).occurrences, Fields(),
               "元");
    ADD_FAILURE() << "no error";
  } catch (const TesmaError& e) {
    // rfind with position 0 tests whether the message starts with this text; the cause follows on
    // the next line.
    EXPECT_EQ(std::string(e.what()).rfind("取り込みに失敗したため、何も取り込んでいません。\n", 0), 0u) << e.what();
  }
  EXPECT_EQ(EntryCount(), 1);
  // The record of imported events has to be undone along with the entries. If it stayed, a later
  // import would look for entries that do not exist.
  EXPECT_EQ(UidRows(), 0);
  // Choices made from the events' categories must be gone as well.
  EXPECT_EQ(ChoiceRows(1), std::vector<std::string>{"1:私用"});
}

TEST_F(IcalTest, AnImportIntoADataSetWhoseCalendarTableIsDamagedAddsNothingAndKeepsTheFile) {
  LocalZone tokyo("Asia/Tokyo");
  const std::string text = test::ReadBytes(test::Fixture("mail_calendar.ics"));
  ImportIcal(store.M1db(), ReadIcal(text, 20250101, 20250131).occurrences, Fields(), "元");
  ASSERT_EQ(EntryCount(), 6);
  // The calendar table has a file of its own, so it can be damaged while the entries stay
  // readable.
  const std::filesystem::path file = store.M1db().TableFile(kIcalUidTable);
  const std::string whole = test::ReadBytes(file);
  // No database at all, and one cut short after its header.
  for (const std::string& damaged : {std::string(9000, '\x5a'), whole.substr(0, 1500)}) {
    // Closes the file before it is overwritten, so the import has to open the damaged one and
    // cannot go on with pages it already holds.
    store.M1db().Disconnect();
    test::WriteBytes(file, damaged);
    // Taken as new events, the occurrences would all be added a second time.
    EXPECT_THROW(ImportIcal(store.M1db(), ReadIcal(text, 20250101, 20250131).occurrences, Fields(), "元"), TesmaError);
    EXPECT_EQ(EntryCount(), 6);
    // The import must not replace the damaged file with a new empty table: that would lose what
    // could still be recovered and let the next import add everything again.
    EXPECT_TRUE(test::ReadBytes(file) == damaged);
  }
}

}  // namespace
}  // namespace tesma
