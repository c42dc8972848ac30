#include "main/sinki_data_sakusei_form.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "context/app_context.h"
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
  setWindowTitle(QStringLiteral("新規データ作成"));
  conventions_ = new WindowConventions(this, app_.Window());

  checkBox1_ = new QCheckBox(QStringLiteral("定義を引き継ぐ"), this);
  checkBox1_->setObjectName(QStringLiteral("CheckBox1"));
  checkBox1_->setChecked(true);
  checkBox1_->setEnabled(allowCarryOver_);
  label1_ = new QLabel(QStringLiteral("データ名"), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  edit1_ = new NameEdit(this);
  edit1_->setObjectName(QStringLiteral("Edit1"));
  label1_->setBuddy(edit1_);
  button1_ = new QPushButton(QStringLiteral("OK"), this);
  button1_->setObjectName(QStringLiteral("Button1"));
  button1_->setProperty("Tag", 1);
  button2_ = new QPushButton(QStringLiteral("キャンセル"), this);
  button2_->setObjectName(QStringLiteral("Button2"));
  button2_->setProperty("Tag", 2);
  // Enter belongs to the window (it runs Create wherever the focus is), not to a default button.
  for (QPushButton* button : {button1_, button2_}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  auto* layout = new QGridLayout(this);
  layout->addWidget(label1_, 0, 0);
  layout->addWidget(edit1_, 0, 1);
  layout->addWidget(checkBox1_, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(button1_);
  buttons->addWidget(button2_);
  layout->addLayout(buttons, 2, 0, 1, 2);
  setTabOrder(edit1_, checkBox1_);
  setTabOrder(checkBox1_, button1_);
  setTabOrder(button1_, button2_);

  WindowConventions& c = *conventions_;
  c.SetFirstPrefix("新規データ作成 ");
  c.AddEdit(edit1_, "データ名");
  c.AddCheck(checkBox1_);
  c.AddButton(button1_);
  c.AddButton(button2_);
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
      conventions_->CloseConfirmed("変更");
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
