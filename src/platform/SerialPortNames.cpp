/*
 * Turns logical port names into device paths, using a process-wide mapping guarded by one mutex. A
 * name is parsed to its number and rebuilt from it, so lookups and stored keys share one spelling.
 * An explicit entry wins over the computed path.
 */
#include "platform/SerialPortNames.h"

#include <mutex>

namespace SerialPortNames {
namespace {

std::mutex& MappingMutex() {
  static std::mutex m;
  return m;
}

QMap<QString, QString>& Entries() {
  static QMap<QString, QString> entries;
  return entries;
}

}  // namespace

int PortNumber(const QString& logicalName) {
  const QString name = logicalName.trimmed().toUpper();
  if (!name.startsWith(QLatin1String("COM"))) return 0;
  const QString digits = name.mid(3);
  if (digits.isEmpty() || digits.size() > 3) return 0;
  // Checked by hand because toInt() would also take a sign, as in "COM+5".
  for (const QChar c : digits)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
  const int n = digits.toInt();
  return (n >= 1 && n <= 256) ? n : 0;
}

QString Normalize(const QString& name) {
  const int n = PortNumber(name);
  return n == 0 ? QString() : QStringLiteral("COM%1").arg(n);
}

QString DevicePath(const QString& logicalName) {
  const int n = PortNumber(logicalName);
  if (n == 0) return QString();
  {
    std::lock_guard lock(MappingMutex());
    const auto it = Entries().constFind(QStringLiteral("COM%1").arg(n));
    if (it != Entries().constEnd()) return it.value();
  }
  return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

void SetMapping(const QMap<QString, QString>& entries) {
  QMap<QString, QString> clean;
  for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
    const int n = PortNumber(it.key());
    const QString path = it.value().trimmed();
    if (n == 0 || path.isEmpty()) continue;
    // Spellings of one port share a key, and the later in key order wins: "com3" replaces "COM03".
    clean.insert(QStringLiteral("COM%1").arg(n), path);
  }
  // Locked only for the swap: a reader gets the old mapping or the new one whole.
  std::lock_guard lock(MappingMutex());
  Entries() = clean;
}

QMap<QString, QString> Mapping() {
  std::lock_guard lock(MappingMutex());
  return Entries();
}

}  // namespace SerialPortNames
