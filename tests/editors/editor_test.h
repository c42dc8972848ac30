#pragma once

// The window-test context with one data set made current, its tables made and the shipped definition
// file beside the program, as the main window leaves the store when an editor opens.

#include <QAbstractItemModel>
#include <QTableView>

#include "app_window_test.h"
#include "common/text_file.h"
#include "store/data_module.h"

namespace tesma::test {

class EditorTest : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    UseShippedDefinitions();
    OpenDataSet("仕事");
    store_.LoadDefinitions();
    store_.LoadChoiceLists();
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
};

}  // namespace tesma::test
