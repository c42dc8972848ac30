/*
 * Caps a line edit at a number of CP932 bytes by trimming the input and then accepting it, so
 * typing is never refused outright.
 */
#include "entry/byte_limit.h"

#include <QLineEdit>
#include <algorithm>

#include "common/sjis.h"

namespace tesma {

ByteLimitValidator::ByteLimitValidator(QLineEdit* edit, int maxBytes)
    : QValidator(edit),
      maxBytes_(maxBytes),
      allowed_(std::max<std::size_t>(static_cast<std::size_t>(maxBytes), Cp932Length(edit->text().toStdString()))) {
  // With a limit of 10, a 14-byte text sets allowed_ to 14; shortened to 12 it becomes 12, and it
  // never falls below 10.
  connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
    allowed_ = std::max<std::size_t>(static_cast<std::size_t>(maxBytes_), Cp932Length(text.toStdString()));
  });
  edit->setValidator(this);
}

QValidator::State ByteLimitValidator::validate(QString& input, int& pos) const {
  const std::string text = input.toStdString();
  if (Cp932Length(text) <= allowed_) return Acceptable;
  pos = std::clamp(pos, 0, static_cast<int>(input.size()));
  const QString tail = input.mid(pos);
  const std::size_t tailBytes = Cp932Length(tail.toStdString());
  if (tailBytes >= allowed_) {
    input = QString::fromStdString(Cp932CutToBytes(text, static_cast<std::ptrdiff_t>(allowed_)));
    pos = std::min(pos, static_cast<int>(input.size()));
    return Acceptable;
  }
  // Allowed 10 with 4 bytes after the caret leaves 6 for the text before it.
  const QString head = QString::fromStdString(
      Cp932CutToBytes(input.left(pos).toStdString(), static_cast<std::ptrdiff_t>(allowed_ - tailBytes)));
  input = head + tail;
  pos = static_cast<int>(head.size());
  return Acceptable;
}

}  // namespace tesma
