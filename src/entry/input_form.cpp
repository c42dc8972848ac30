#include "entry/input_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QShowEvent>
#include <QTimer>
#include <optional>

#include "common/clock.h"
#include "common/dates.h"
#include "common/sjis.h"
#include "common/text.h"
#include "context/app_context.h"
#include "entry/byte_limit.h"
#include "entry/program_title.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

enum class Kind { Name, Editor, Password, DayJump, DateJump, Other };

// A password field shows "*" for each character whatever the desktop's style would show.
class StarPasswordStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// The day count of "日にち指定ジャンプ": the number the text's digits form, negative when a minus sign
// stands before the first digit (a minus after a digit is ignored); 0 without digits. nullopt for a
// count no date range could hold.
std::optional<int> DayCountOf(const std::string& text) {
  std::string digits;
  bool negative = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (!digits.empty() || c != '0') digits += c;
      if (digits.size() > 7) return std::nullopt;
    } else if (c == '-' && digits.empty()) {
      negative = true;
    }
  }
  if (digits.empty()) return 0;
  int count = std::stoi(digits);
  return negative ? -count : count;
}

bool IsEightDigitDate(std::int32_t date) { return date >= 10000101 && date <= 99991231; }

}  // namespace

struct TInputF::Mode {
  Kind kind = Kind::Other;
  std::string caption;
  std::string label;
  int editWidth = 200;
  int fieldBytes = 0;  // what the field holds; 0: no limit
  int enterBytes = 0;  // what Enter returns of it; 0: all of it
  bool initialFromReturnText = false;
  bool inputMethodOpen = false;
};

TInputF::Mode TInputF::ModeOf(const std::string& openMode) {
  if (openMode == "項目名") return {Kind::Name, "訂正 " + openMode, openMode, 300, 12, 16, true, true};
  if (openMode == "選択名") return {Kind::Name, "訂正 " + openMode, openMode, 700, 30, 30, true, true};
  if (openMode == "日にち指定ジャンプ") return {Kind::DayJump, openMode, openMode, 200, 0, 0, false, false};
  if (openMode == "年月日指定ジャンプ") return {Kind::DateJump, openMode, openMode, 200, 0, 0, false, false};
  if (openMode == kPasswordMode) {
    return {Kind::Password, std::string("パスワード - ") + kProgramTitle, "パスワード", 180, 0, 0, false, false};
  }
  if (openMode == "エディタ名" || openMode == "パス" || openMode == "ｵﾌﾟｼｮﾝ") {
    return {Kind::Editor, openMode + "設定 - " + kProgramTitle, openMode, 400, 0, 0, true, false};
  }
  return {Kind::Other, openMode, openMode, 200, 0, 0, false, false};
}

TInputF::TInputF(AppContext& app, QWidget* parent) : QDialog(parent), app_(app) {
  conventions_ = new WindowConventions(this, app_.Window());
  mode_ = app_.OpenMode();
  const Mode mode = ModeOf(mode_);
  caption_ = mode.caption;
  label_ = mode.label;
  editWidth_ = mode.editWidth;

  WindowConventions& c = *conventions_;
  // Placed by PlaceControls at its own sizes.
  WindowBuilder form(c, WindowBuilder::Layout::None);
  edit1_ = form.Edit({.caption = label_, .name = "Edit1", .labelName = "Label1"});
  label1_ = form.LabelOf(edit1_);
  setWindowTitle(Q(caption_));

  // ReturnText carries the value to edit (or the base date) in, and the result out.
  const std::string initial = std::exchange(app_.ReturnText(), std::string());
  if (mode.initialFromReturnText) edit1_->setText(Q(initial));
  if (mode.kind == Kind::DayJump) baseDate_ = initial;
  if (mode.kind == Kind::DayJump || mode.kind == Kind::DateJump) conventions_->TakeNumbers(edit1_);
  // Attached after the opener's text went in, so that a longer stored value is shown whole.
  if (mode.fieldBytes > 0) new ByteLimitValidator(edit1_, mode.fieldBytes);
  if (mode.kind == Kind::Password) {
    edit1_->setEchoMode(QLineEdit::Password);
    auto* style = new StarPasswordStyle;
    style->setParent(this);
    edit1_->setStyle(style);
    edit1_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  } else {
    // Qt cannot switch an input method off for one field; a closed one is asked to start in Latin.
    edit1_->setInputMethodHints(mode.inputMethodOpen ? Qt::ImhNone : Qt::ImhPreferLatin);
  }
  app_.session.inputData.idNo = 0;

  c.SetFocusText(edit1_, [this] { return openingFocus_ ? OpeningText() : FocusText(); });
  c.SetEnterAction([this] { Edit1Enter(); });
  c.SetOnOpened([this] { Opened(); });
  c.FocusOnOpen(edit1_);
  PlaceControls();
}

TInputF::~TInputF() = default;

void TInputF::PlaceControls() {
  QFont labelFont = label1_->font();
  labelFont.setPointSize(kLabelFontSize);
  label1_->setFont(labelFont);
  QFont editFont = edit1_->font();
  editFont.setPointSize(kEditFontSize);
  edit1_->setFont(editFont);
  label1_->adjustSize();
  label1_->move(20, 23);
  const int editLeft = label1_->x() + label1_->width() + 10;
  edit1_->setGeometry(editLeft, 20, editWidth_, edit1_->sizeHint().height());
  setFixedSize(editLeft + editWidth_ + 30, edit1_->y() + edit1_->height() + 20);
}

void TInputF::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Every window's fields take the zoom level's size when it first shows; this one keeps its own.
  PlaceControls();
}

void TInputF::Opened() {
  edit1_->deselect();
  // The focus announcement that follows the activation says the opening text too; later ones say
  // the field's own text.
  openingFocus_ = true;
  conventions_->SpeakLater(OpeningText());
  QTimer::singleShot(0, this, [this] { openingFocus_ = false; });
}

std::string TInputF::OpeningText() const {
  const QString shown = edit1_->echoMode() == QLineEdit::Normal ? edit1_->text() : edit1_->displayText();
  return caption_ + "の　文字入力" + shown.toStdString();
}

std::string TInputF::FocusText() const {
  const QString shown = edit1_->echoMode() == QLineEdit::Normal ? edit1_->text() : edit1_->displayText();
  return label_ + "の 文字入力 " + shown.toStdString();
}

void TInputF::done(int result) {
  if (result != Accepted || !conventions_->Confirmed()) {
    app_.session.inputData.idNo = 0;
    app_.ReturnText().clear();
  }
  QDialog::done(result);
}

void TInputF::Edit1Enter() {
  const Mode mode = ModeOf(mode_);
  switch (mode.kind) {
    case Kind::Name:
    case Kind::Editor: {
      std::string text = edit1_->text().toStdString();
      if (mode.enterBytes > 0) text = Cp932CutToBytes(text, mode.enterBytes);
      app_.session.inputData.idNo = 1;
      conventions_->CloseConfirmed(text);
      return;
    }
    case Kind::Password:
      if (!edit1_->text().isEmpty()) PasswordCheck();
      return;
    case Kind::DayJump:
    case Kind::DateJump:
      if (!edit1_->text().isEmpty()) JumpDate();
      return;
    case Kind::Other:
      return;
  }
}

void TInputF::PasswordCheck() {
  QByteArray typed = edit1_->text().toUtf8();
  const bool matches = app_.store.PasswordMatches(std::string_view(typed.constData(), typed.size()));
  typed.fill('\0');
  edit1_->clear();
  if (!matches) {
    app_.dialogs.Message("パスワードが違います");
    return;
  }
  app_.session.inputData.idNo = 1;
  conventions_->CloseConfirmed("パスワードが一致しました ");
}

int TInputF::CurrentYear() const {
  if (app_.session.today != 0) return YearOf(app_.session.today);
  return ToLocal(app_.clock.Now()).year;
}

void TInputF::JumpDate() {
  const std::string text = edit1_->text().toStdString();
  std::int32_t date = 0;
  if (ModeOf(mode_).kind == Kind::DayJump) {
    if (std::optional<int> days = DayCountOf(text)) {
      const std::int32_t result = AddDays(ToInt(baseDate_), *days);
      if (IsEightDigitDate(result)) date = result;
    }
  } else {
    date = DateInputOf(text, CurrentYear());
  }
  if (date == 0) {
    app_.dialogs.Message("日付入力エラー", "日付確認");
    return;
  }
  conventions_->CloseConfirmed(std::to_string(date));
}

}  // namespace tesma
