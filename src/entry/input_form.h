#pragma once

// TInputF, the prompt window: one line of text for many callers. The opener puts the mode into
// OpenMode (and, for the modes that edit a value or jump from a date, that value into ReturnText),
// opens the window modally and reads ReturnText afterwards; the name, editor and password modes also
// set InputData.idNo to 1 when the user confirmed (0 otherwise).
//
//   mode                              result in ReturnText on Enter
//   "項目名", "選択名"                  the text cut to 16 or 30 CP932 bytes (the field holds 12 or 30)
//   "日にち指定ジャンプ"                 the base date (ReturnText on opening) plus the typed day count
//   "年月日指定ジャンプ"                 the typed date (month and day alone: of the current year)
//   "password"                        "パスワードが一致しました " once the typed text matches
//   "エディタ名", "パス", "ｵﾌﾟｼｮﾝ"       the text as typed

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;

namespace tesma {

struct AppContext;
class WindowConventions;

// The mode that asks for the data set's start-up password.
inline constexpr char kPasswordMode[] = "password";

class TInputF final : public QDialog {
 public:
  static constexpr int kLabelFontSize = 21;
  static constexpr int kEditFontSize = 27;

  explicit TInputF(AppContext& app, QWidget* parent = nullptr);
  ~TInputF() override;

  QLabel* Label1() const { return label1_; }
  QLineEdit* Edit1() const { return edit1_; }
  WindowConventions& Conventions() const { return *conventions_; }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Mode;
  static Mode ModeOf(const std::string& openMode);

  void PlaceControls();
  // The first activation: the opening text is said.
  void Opened();
  std::string OpeningText() const;
  std::string FocusText() const;
  // Enter in the edit.
  void Edit1Enter();
  void PasswordCheck();
  void JumpDate();
  int CurrentYear() const;

  AppContext& app_;
  WindowConventions* conventions_;
  QLabel* label1_;
  QLineEdit* edit1_;
  std::string mode_;
  std::string caption_;
  std::string label_;
  int editWidth_ = 200;
  // The base date of "日にち指定ジャンプ".
  std::string baseDate_;
  bool openingFocus_ = false;
};

}  // namespace tesma
