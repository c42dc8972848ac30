// Table checks before a data set is switched to, backed up or restored, and the repair command.

#include "common/dialogs.h"
#include "common/tesma_error.h"
#include "store/data_module.h"
#include "store/error_log.h"

namespace tesma {

bool DataModule::CheckDataSet(const std::filesystem::path& folder, const std::string& name) {
  m1db_.PointAt(folder / name);
  try {
    for (const char* table : {"YoteiTable", "SelectTable"}) {
      table1_.Close();
      table1_.SetTableName(table);
      m1db_.Verify(table);
      table1_.Open();
    }
    return true;
  } catch (const TesmaError& e) {
    AppendErrorLog(kVerifyLabel, e.what());
    return false;
  }
}

void DataModule::RepairDataSet() {
  // The other connection may hold the same files; it opens again on its next use.
  m2db_.Disconnect();
  if (m1db_.Folder() != DataFolder()) m1db_.PointAt(DataFolder());
  for (const char* table : {kYoteiTable, kSelectTable}) {
    table1_.Close();
    table1_.SetTableName(table);
    m1db_.Repair(table);
  }
  dialogs_.Message("データを修復しました。");
}

}  // namespace tesma
