#include "foundation/ApplicationTitle.h"

#include <mutex>

#include "foundation/Constants.h"

namespace {

std::mutex& TitleMutex() {
  static std::mutex m;
  return m;
}

QString& Title() {
  static QString title = QString::fromUtf8(_AppTitle);
  return title;
}

}  // namespace

QString ApplicationTitle() {
  std::lock_guard lock(TitleMutex());
  return Title();
}

void SetApplicationTitle(const QString& title) {
  std::lock_guard lock(TitleMutex());
  Title() = title;
}
