#pragma once

// The data set every benchmark measures against: 100,000 entries spread over the ten years 2015-2024,
// about 27 a day, with Japanese texts, the same every run. Kept in a header so each benchmark program
// takes it without a library of its own.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/engine.h"

namespace tesma::bench {

inline constexpr int kEntries = 100000;

// A fresh folder under the system temporary folder; the caller removes it.
inline std::filesystem::path MakeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tesma-bench-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
  return name.data();
}

struct Entry {
  std::int64_t timeline;
  Value time1;
  std::string title, place, content, memo;
  std::int64_t select1;
};

inline std::vector<Entry> MakeEntries(int count) {
  static const char* const kTitles[] = {"打ち合わせ", "定例会議", "歯医者の予約", "出張（大阪）",
                                        "誕生日",     "ｶﾞｽ点検",  "締め切り"};
  static const char* const kPlaces[] = {"本社３階会議室", "自宅", "駅前クリニック", "新大阪駅", "", "オンライン"};
  std::mt19937 random(42);
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    int dayOfDecade = static_cast<int>(random() % 3650);
    int year = 2015 + dayOfDecade / 365;
    int dayOfYear = dayOfDecade % 365;
    int month = dayOfYear / 31 + 1;
    int day = dayOfYear % 28 + 1;
    Entry& e = entries.emplace_back();
    e.timeline = year * 10000 + month * 100 + day;
    if (random() % 4 != 0) e.time1 = static_cast<std::int64_t>((random() % 24) * 100 + random() % 60);
    e.title = kTitles[random() % 7];
    e.place = kPlaces[random() % 6];
    e.content = "資料を準備して、関係者に連絡すること。第";
    e.content += std::to_string(i % 97);
    e.content += "回";
    if (random() % 3 == 0) e.memo = "メモ：前回の議事録を確認。持ち物は筆記用具と名刺。\r\n二行目の覚え書き。";
    e.select1 = static_cast<std::int64_t>(random() % 4);
  }
  return entries;
}

// Appends every entry to the open YoteiTable cursor in one transaction.
inline void AppendAll(TableCursor& cursor, const std::vector<Entry>& entries) {
  Transaction transaction(cursor.GetConnection());
  for (const auto& e : entries) {
    cursor.Append();
    cursor.SetField("timeline", e.timeline);
    cursor.SetField("time1", e.time1);
    cursor.SetField("koumoku1", e.title);
    cursor.SetField("koumoku2", e.place);
    cursor.SetField("koumoku3", e.content);
    if (!e.memo.empty()) cursor.SetField("Memo", e.memo);
    cursor.SetField("select1", e.select1);
    cursor.SetField("DelChk", 0);
    cursor.Post();
  }
  transaction.Commit();
}

// The arguments without --size=10k|100k|1M, which sets entries; false, said on stderr, for another size.
inline bool TakeSizeOption(int argc, char** argv, int& entries, std::vector<char*>& rest) {
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--size=", 0) != 0) {
      rest.push_back(argv[i]);
      continue;
    }
    const std::string size = argument.substr(7);
    if (size == "10k")
      entries = 10000;
    else if (size == "100k")
      entries = 100000;
    else if (size == "1M")
      entries = 1000000;
    else {
      std::fprintf(stderr, "--size takes 10k, 100k or 1M, not %s\n", size.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace tesma::bench
