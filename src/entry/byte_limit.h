#pragma once

// A length limit in CP932 bytes for a one-line field, as the program's files count lengths: a
// half-width character takes one byte, a full-width one two.

#include <QValidator>
#include <cstddef>

class QLineEdit;

namespace tesma {

// Keeps what the user types, pastes or commits from the input method within the limit: of new input
// only what fits is kept (the characters just before the caret are the new ones), and the text after
// the caret stays. A longer text that the program put into the field before the limit was attached
// stays as it is; the user can shorten it but not lengthen it.
class ByteLimitValidator final : public QValidator {
 public:
  // Attaches itself to edit (and becomes its child).
  ByteLimitValidator(QLineEdit* edit, int maxBytes);

  State validate(QString& input, int& pos) const override;
  int MaxBytes() const { return maxBytes_; }

 private:
  int maxBytes_;
  // The limit for the next change: maxBytes_, or the length of a longer text already in the field.
  std::size_t allowed_;
};

}  // namespace tesma
