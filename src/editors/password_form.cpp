#include "editors/password_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

#include "common/dialogs.h"
#include "context/app_context.h"
#include "context/open_window.h"
#include "main/menu_owners.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"
#include "store/data_module.h"

namespace tesma {
namespace {

constexpr char kNewCaption[] = "新規パスワード";
constexpr char kChangeCaption[] = "更新パスワード";

// "*" for each character whatever the desktop's style would show: the field reads as it shows.
class StarPasswordStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

void MakeSecret(QLineEdit* edit, QStyle* style) {
  edit->setEchoMode(QLineEdit::Password);
  edit->setStyle(style);
  edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
}

// The typed text goes to the store in a buffer that is wiped afterwards.
template <class Use>
auto WithSecret(const QString& text, Use use) {
  QByteArray bytes = text.toUtf8();
  struct Wipe {
    QByteArray& bytes;
    ~Wipe() { bytes.fill('\0'); }
  } wipe{bytes};
  return use(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace

TPasswordF::TPasswordF(AppContext& app, QWidget* parent)
    : QDialog(parent), app_(app), hadPassword_(app.store.StartupPasswordSet()) {
  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  setWindowTitle(QStringLiteral("起動パスワード設定"));

  auto* style = new StarPasswordStyle;
  style->setParent(this);
  WindowBuilder form(c);
  edit1_ = form.Edit({.caption = hadPassword_ ? kChangeCaption : kNewCaption, .name = "Edit1", .labelName = "Label1"});
  label1_ = form.LabelOf(edit1_);
  edit1_->setProperty("Tag", kOldFieldTag);
  edit2_ = form.Edit({.caption = kNewCaption, .name = "Edit2", .labelName = "Label2"});
  label2_ = form.LabelOf(edit2_);
  edit2_->setProperty("Tag", kNewFieldTag);
  button1_ = form.Button({.caption = "パスワードの解除", .name = "Button1", .tag = kRemoveTag});
  MakeSecret(edit1_, style);
  MakeSecret(edit2_, style);
  label2_->hide();
  edit2_->hide();
  button1_->hide();

  connect(button1_, &QPushButton::clicked, this, [this] { conventions_->Guarded([this] { RemoveCon(); }); });
  c.SetEnterAction([this] { Enter(); });
  c.FocusOnOpen(edit1_);
  resize(360, 0);
}

TPasswordF::~TPasswordF() {
  // Nothing typed stays in memory once the window has gone.
  edit1_->clear();
  edit2_->clear();
}

void TPasswordF::Enter() {
  QWidget* focus = focusWidget();
  if (focus == edit2_) {
    if (!edit2_->text().isEmpty()) StorePasswordCon(edit2_->text(), true);
    return;
  }
  if (focus != edit1_ || edit1_->text().isEmpty()) return;
  if (!hadPassword_) {
    StorePasswordCon(edit1_->text(), true);
    return;
  }
  if (!WithSecret(edit1_->text(), [this](std::string_view typed) { return app_.store.PasswordMatches(typed); })) {
    app_.dialogs.Message("パスワードが違います", "確認");
    edit1_->clear();
    return;
  }
  label2_->show();
  edit2_->show();
  button1_->show();
  edit1_->clear();
  edit1_->setEnabled(false);
  adjustSize();
  edit2_->setFocus(Qt::OtherFocusReason);
}

void TPasswordF::StorePasswordCon(const QString& text, bool ask) {
  if (ask && !text.isEmpty() && !app_.dialogs.YesNo("新規パスワードを設定しますか", "確認")) return;
  WithSecret(text, [this](std::string_view typed) { app_.store.StorePassword(typed); });
  conventions_->CloseConfirmed(text.isEmpty() ? "パスワード解除 " : "パスワード設定 ");
}

void TPasswordF::RemoveCon() {
  switch (app_.dialogs.YesNoCancel("パスワードを解除しますか", "確認")) {
    case Dialogs::Answer::Yes:
      StorePasswordCon(QString(), false);
      return;
    case Dialogs::Answer::No:
      close();
      return;
    default:
      return;
  }
}

namespace {

void PasswordClick(MenuHost& host, const MenuItemSpec&) {
  OpenWindow<TPasswordF>(host.App(), {}, &host.Window());
  host.ReadTitleAndRow();
}

const MenuOwnerRegistration kPasswordMenu{{.owner = "password_window", .handler = PasswordClick}};

}  // namespace
}  // namespace tesma
