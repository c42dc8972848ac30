#pragma once

// The window-test context with one data set made current, its tables made and the default definition
// file beside the program, as the main window leaves the store when an editor opens.

#include <QAbstractItemModel>
#include <QTableView>

#include "../entry/app_window_test.h"
#include "common/text_file.h"
#include "store/data_module.h"

namespace tesma::test {

class EditorTest : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    WriteTextLines(paths.File(kDefinitionFileName), SplitLines(ReadFileBytes(Resource(kDefinitionFileName))));
    std::filesystem::create_directories(paths.DataFolder("仕事"));
    store.SetCurrentDataName("仕事");
    store.OpenDataSetDatabase();
    store.CreateTablesIfMissing();
    store.LoadDefinitions();
    store.LoadChoiceLists();
  }

  static void SetCell(QTableView* grid, int row, int column) {
    grid->setCurrentIndex(grid->model()->index(row, column));
  }
  static std::string Text(QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString().toStdString();
  }
  static bool Checked(QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data(Qt::CheckStateRole).toInt() == Qt::Checked;
  }
  // The texts of the primary path said since the last look, the newest last.
  std::string LastSaid() {
    Lines said = Primary();
    return said.empty() ? std::string() : said.back();
  }
};

}  // namespace tesma::test
