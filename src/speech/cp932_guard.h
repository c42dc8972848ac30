#pragma once

// Text controls take only what CP932 can hold, so that whatever the user enters can be written to the
// program's files as it is. A refused character is dropped, the rest of the entry is kept, and the
// entry is put in its CP932 round-trip form (an input method's 〜 U+301C becomes ～ U+FF5E).

#include <QObject>
#include <QString>
#include <functional>

class QEvent;
class QLineEdit;
class QTextDocument;
class QWidget;

namespace tesma {

inline constexpr char kRefusedCharText[] = "使用できない文字です";

// text without the characters CP932 cannot hold, in its round-trip form. refused tells whether a
// character was dropped. Line and paragraph separators of Qt's text documents are kept.
QString Cp932Clean(const QString& text, bool* refused = nullptr);

class Cp932Guard : public QObject {
 public:
  // onRefused runs once for every entry from which a character was dropped (the window speaks
  // kRefusedCharText).
  explicit Cp932Guard(std::function<void()> onRefused, QObject* parent = nullptr);

  // QLineEdit, QPlainTextEdit, QTextEdit and editable QComboBox; other widgets are left alone.
  // With installFilter false the caller passes the control's events to Filter itself.
  void Attach(QWidget* control, bool installFilter = true);
  // Typed keys, input-method commits and paste keys. Returns true when the event was taken over
  // (replaced by its cleaned form or handled); the caller then drops it.
  bool Filter(QWidget* control, QEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Paste(QWidget* control);
  void CleanLineEditLater(QLineEdit* edit);
  void CleanDocumentLater(QWidget* control, QTextDocument* document);
  void Refused();

  std::function<void()> onRefused_;
};

}  // namespace tesma
