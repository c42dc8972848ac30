#include "main/sinki_data_sakusei_form.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "context/app_context.h"
#include "speech/modal.h"
#include "speech/window_builder.h"
#include "speech/window_conventions.h"

namespace tesma {
namespace {

// The name field is read from its start: the selection a Tab into it would make is dropped.
class NameEdit final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    deselect();
  }
};

}  // namespace

TSinkiDataSakuseiF::TSinkiDataSakuseiF(AppContext& app, bool allowCarryOver, QWidget* parent)
    : QDialog(parent), app_(app), allowCarryOver_(allowCarryOver) {
  app_.ReturnText().clear();
  conventions_ = new WindowConventions(this, app_.Window());
  WindowConventions& c = *conventions_;
  c.SetTitle("新規データ作成");

  WindowBuilder form(c);
  edit1_ = form.Edit<NameEdit>({.caption = "データ名", .name = "Edit1", .labelName = "Label1"});
  label1_ = form.LabelOf(edit1_);
  checkBox1_ = form.Check({.caption = "定義を引き継ぐ", .name = "CheckBox1"});
  checkBox1_->setChecked(true);
  checkBox1_->setEnabled(allowCarryOver_);
  button1_ = form.Button({.caption = "OK", .name = "Button1", .tag = kOkTag});
  button2_ = form.Button({.caption = "キャンセル", .name = "Button2", .tag = kCancelTag});

  // Enter runs Create wherever the focus is.
  c.SetEnterAction([this] { Create(); });
  c.FocusOnOpen(edit1_);

  // OK starts enabled and then follows whether there is a name.
  connect(edit1_, &QLineEdit::textChanged, this,
          [this](const QString& text) { button1_->setEnabled(!text.isEmpty()); });
  connect(button1_, &QPushButton::clicked, this, &TSinkiDataSakuseiF::Button1Click);
  connect(button2_, &QPushButton::clicked, this, &QWidget::close);
}

TSinkiDataSakuseiF::~TSinkiDataSakuseiF() = default;

void TSinkiDataSakuseiF::Create() {
  NewDataSetResult result;
  try {
    // The store shows the messages of every refusal and asks the question itself.
    result = app_.store.CreateDataSet(edit1_->text().toStdString(), allowCarryOver_ && checkBox1_->isChecked());
  } catch (const std::exception& error) {
    app_.dialogs.Message(error.what());
    return;
  }
  switch (result) {
    case NewDataSetResult::Created:
      conventions_->CloseConfirmed(kChanged);
      return;
    case NewDataSetResult::EmptyName:
    case NewDataSetResult::InvalidName:
      edit1_->setFocus(Qt::OtherFocusReason);
      return;
    case NewDataSetResult::Exists:
    case NewDataSetResult::Declined:
      return;
  }
}

void TSinkiDataSakuseiF::Button1Click() {
  Create();
  // OK ends the window whatever Create did.
  if (isVisible()) close();
}

}  // namespace tesma
