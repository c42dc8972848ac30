#pragma once

// TSELECTF, the choice window: a list to pick one item from. The opener puts the mode into OpenMode
// and what the mode needs into ReturnText or InputData, opens the window modally and reads ReturnText
// (and for "定義ソート" InputData.idNo) afterwards; ReturnText stays empty when nothing was chosen.
//
//   mode            items                                        result
//   "単語リスト"      the lines of tango.txt                        ReturnText := the chosen line
//   "定義ソート"      the comma list in ReturnText, marked against   after a Yes: idNo := the chosen
//                   the current position InputData.idNo (from 1)  position, ReturnText := kChanged
//   "データコピー"    one date a day of "first,last" in ReturnText   ReturnText := first + the position

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QListWidget;

namespace tesma {

struct AppContext;
class WindowConventions;

class TSELECTF final : public QDialog {
 public:
  static constexpr char kGeometryKey[] = "select";
  static constexpr int kItemHeight = 21;

  explicit TSELECTF(AppContext& app, QWidget* parent = nullptr);
  ~TSELECTF() override;

  QListWidget* ListBox1() const { return listBox1_; }
  WindowConventions& Conventions() const { return *conventions_; }

 protected:
 private:
  void FillWordList();
  void FillDefinitionSort(const std::string& list);
  void FillDataCopy(const std::string& range);
  std::string ItemText(int row) const;
  std::string OpeningText() const;
  // The first activation: what could not be listed is shown, then the opening text said.
  void Opened();
  // Enter with an item selected.
  void ListBox1Enter();

  AppContext& app_;
  WindowConventions* conventions_;
  QListWidget* listBox1_;
  std::string mode_;
  // What could not be listed, said when the window opens.
  std::string problem_;
  std::int32_t firstDate_ = 0;
  // "定義ソート": the current position, 0-based.
  int current_ = 0;
};

}  // namespace tesma
