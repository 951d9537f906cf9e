#pragma once
// Whole-file reads and writes and little-endian byte strings for tests that
// build or check files byte by byte.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

template <typename T>
QByteArray LE(T v) {
  QByteArray b(sizeof(T), '\0');
  qToLittleEndian(v, b.data());
  return b;
}
