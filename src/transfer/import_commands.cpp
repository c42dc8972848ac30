/*
 * Runs the three imports from the first check to the closing message, with dialogs but without a
 * window of their own. Each one reads or checks its input first, then has the new data set made if
 * a runner was given, and only then writes to the store's current connection. Problems found
 * before that point therefore leave no new data set behind. The result tells the caller whether to
 * stay open, close or end the program, and Imported is returned only after the writing has
 * succeeded.
 */
#include "transfer/import_commands.h"

#include <system_error>

#include "common/dialogs.h"
#include "common/ini.h"
#include "common/paths.h"
#include "common/tesma_error.h"
#include "common/text_file.h"
#include "store/data_module.h"
#include "transfer/csv_import.h"
#include "transfer/ical.h"
#include "transfer/tesma1_data.h"

namespace tesma {
namespace {

// Writes the name that is current at the time of the call, so with a new data set it has to follow
// SettleNewDataSet.
void RememberDataSet(DataModule& store) {
  WriteSetting(store.GetPaths().HasetIni(), haset::kCurrentDataName, store.CurrentDataName());
}

}  // namespace

ImportOutcome Tesma1InportCon(DataModule& store, Dialogs& dialogs, const NewDataSetRunner& newDataSet) {
  const std::filesystem::path file = store.GetPaths().File(kTesma1FileName);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    dialogs.Message("tesma1dat.txtがないので取り込めません");
    return ImportOutcome::StayOpen;
  }
  // The whole file is read into memory before the new data set window opens, so an unreadable file
  // ends the import with nothing created.
  std::vector<Tesma1Record> records;
  try {
    records = ReadTesma1Records(ReadTextFile(file));
  } catch (const TesmaError& e) {
    dialogs.Message(std::string("tesma1dat.txtを読めないので取り込めません。\n") + e.what());
    return ImportOutcome::StayOpen;
  }
  // An empty std::function tests false, which means the current data set. A runner that returns
  // false ends the import before anything is written.
  if (newDataSet) {
    if (!newDataSet()) return ImportOutcome::StayOpen;
    store.SettleNewDataSet();
  }
  try {
    ImportTesma1(store.M1db(), records);
  } catch (const TesmaError& e) {
    dialogs.Message(e.what());
    return ImportOutcome::StayOpen;
  }
  RememberDataSet(store);
  store.LoadChoiceLists();
  dialogs.Message("テスマ1の取り込みが完了しました\nテスマを終了します");
  // The file goes only after ImportTesma1 has returned, because it is the only source for another
  // try. If it cannot be removed the result is still Imported, since the entries are in the data
  // set, and the user is asked to delete it by hand.
  std::filesystem::remove(file, ec);
  if (ec) {
    dialogs.Message(file.string() + " を削除できませんでした (" + ec.message() +
                    ")。\n同じデータを二度取り込まないよう、このファイルを消してください。");
  }
  return ImportOutcome::Imported;
}

ImportOutcome CsvInportCon(DataModule& store, Dialogs& dialogs, const std::vector<CsvRecord>& records,
                           const std::vector<std::string>& mapping, bool headerLine, const NewDataSetRunner& newDataSet,
                           std::int32_t today) {
  // For a new data set the check gets no connection: M1db() still belongs to the data set that was
  // current before, whose contents say nothing about the one to be made.
  CsvImportCheck check = CheckCsvImport(records, mapping, headerLine, newDataSet ? nullptr : &store.M1db());
  switch (check.fault) {
    case CsvImportCheck::Fault::None:
      break;
    case CsvImportCheck::Fault::ShortLine:
      dialogs.Message(check.message);
      return ImportOutcome::Close;
    default:
      dialogs.Message(check.message);
      return ImportOutcome::StayOpen;
  }
  if (!dialogs.YesNo("取り込みを実行しますか")) return ImportOutcome::StayOpen;
  if (newDataSet) {
    if (!newDataSet()) return ImportOutcome::StayOpen;
    store.SettleNewDataSet();
  }
  RememberDataSet(store);
  try {
    ImportCsv(store.M1db(), records, mapping, headerLine, today);
  } catch (const TesmaError& e) {
    dialogs.Message(e.what());
    return ImportOutcome::StayOpen;
  }
  dialogs.Message("取り込みが完了しました\nテスマを終了します");
  return ImportOutcome::Imported;
}

ImportOutcome IcalInportCon(DataModule& store, Dialogs& dialogs, const std::filesystem::path& file, std::int32_t from,
                            std::int32_t to, const NewDataSetRunner& newDataSet) {
  // DateOfEdit gives 0 for an empty field, which is refused here. Equal dates are allowed and take
  // a single day.
  if (from <= 0 || to <= 0 || from > to) {
    dialogs.Message("取り込む期間の日付が正しくありません");
    return ImportOutcome::StayOpen;
  }
  IcalReadResult read;
  try {
    read = ReadIcalFile(file, from, to);
  } catch (const TesmaError& e) {
    dialogs.Message(e.what());
    return ImportOutcome::StayOpen;
  }
  const std::string notice = IcalReadNotice(read);
  // The notice is shown here too, as events left out by the reading may be the reason why nothing
  // remains.
  if (read.occurrences.empty()) {
    dialogs.Message("この期間に取り込む予定がありません" + (notice.empty() ? "" : "\n" + notice));
    return ImportOutcome::StayOpen;
  }
  if (!dialogs.YesNo((notice.empty() ? "" : notice + "\n") + std::to_string(read.occurrences.size()) +
                     "件の予定を取り込みますか")) {
    return ImportOutcome::StayOpen;
  }
  if (newDataSet) {
    if (!newDataSet()) return ImportOutcome::StayOpen;
    store.SettleNewDataSet();
  }
  RememberDataSet(store);
  IcalImportResult result;
  try {
    result =
        ImportIcal(store.M1db(), read.occurrences, DefaultIcalFields(store.Definitions()), store.CurrentDataName());
  } catch (const TesmaError& e) {
    dialogs.Message(e.what());
    return ImportOutcome::StayOpen;
  }
  dialogs.Message("取り込みが完了しました (追加 " + std::to_string(result.added) + "件、更新 " +
                  std::to_string(result.updated) + "件)\nテスマを終了します");
  return ImportOutcome::Imported;
}

}  // namespace tesma
