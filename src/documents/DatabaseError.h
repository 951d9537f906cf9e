#pragma once
// A failure met while reading a record set: a statement that did not open,
// a missing column, or a NULL where the program reads text.  The reading
// operation stops and shows the error's text.
#include <QString>
#include <stdexcept>

class DatabaseError : public std::runtime_error {
 public:
  explicit DatabaseError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& Text() const { return text_; }

 private:
  QString text_;
};
