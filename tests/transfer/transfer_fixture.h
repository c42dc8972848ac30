#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../store/store_fixture.h"
#include "common/text.h"
#include "common/text_file.h"
#include "store/engine.h"

namespace tesma::test {

// A data set "元" with the shipped definitions and helpers to put entries and choices in it.
class TransferTest : public StoreTest {
 protected:
  void SetUp() override {
    std::vector<std::string> lines = SplitLines(ReadBytes(Resource("kihon.dat")));
    WriteTextLines(paths.File("kihon.dat"), lines);
    UseDataSet("元");
    ASSERT_TRUE(store.LoadDefinitions());
  }

  // Appends a live entry and returns its id.
  std::int32_t Add(std::int32_t timeline, const std::string& title, Value time1 = {}, std::int32_t select1 = 0,
                   const std::string& memo = {}, const std::string& place = {}) {
    store.M1db().Execute(
        "INSERT INTO YoteiTable (timeline,time1,koumoku1,koumoku2,select1,select2,select3,Memo,DelChk) "
        "VALUES (?,?,?,?,?,0,0,?,0)",
        {Value(timeline), std::move(time1), Value(title), Value(place), Value(select1), Value(memo)});
    return static_cast<std::int32_t>(store.M1db().LastInsertId());
  }
  void AddChoice(int list, int id, const std::string& text) {
    store.M1db().Execute("INSERT INTO SelectTable (selectSyu,id,SortNo,SelectStr,HyojiChk) VALUES (?,?,?,?,1)",
                         {Value(list), Value(id), Value(id), Value(text)});
  }
  // "id:text" of a choice list, in id order.
  std::vector<std::string> ChoiceRows(int list) {
    std::vector<std::string> out;
    Rows rows =
        store.M1db().Select("SELECT id,SelectStr FROM SelectTable WHERE selectSyu=? ORDER BY idNo", {Value(list)});
    for (rows.First(); !rows.Eof(); rows.Next()) {
      out.push_back(std::to_string(VariantInt(rows.Field("id"), -1)) + ":" + VariantText(rows.Field("SelectStr"), ""));
    }
    return out;
  }
  int EntryCount() { return store.M1db().Select("SELECT idNo FROM YoteiTable").RowCount(); }
  // The definitions with those field names, in definition order.
  std::vector<TeigiType> Fields(const std::vector<std::string>& names) {
    std::vector<TeigiType> out;
    for (const auto& d : store.Definitions()) {
      for (const auto& n : names) {
        if (d.fieldName == n) out.push_back(d);
      }
    }
    return out;
  }
};

}  // namespace tesma::test
