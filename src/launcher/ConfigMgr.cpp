/*
 * Keeps a table of byte-string keys and values and moves it between memory and a text file. Load
 * reads the bytes through StationFile and hands them to Parse, which cuts them into lines for
 * ParseLine to enter in `table_`; Save writes what Serialize builds from the same table. Load and
 * Parse clear the table first, so entries Set but not saved are lost there.
 */
#include "launcher/ConfigMgr.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "foundation/PrivateFiles.h"
#include "foundation/StationFile.h"

namespace {
constexpr char kBlank = ' ';

int IndexOfNonBlank(const QByteArray& line, qsizetype from) {
  for (qsizetype i = from; i < line.size(); ++i)
    if (line[i] != kBlank) return int(i);
  return -1;
}
}  // namespace

ConfigMgr& ConfigMgr::Instance() {
  static ConfigMgr settings;
  return settings;
}

bool ConfigMgr::Load(const QString& fileName, QString* unreadable) {
  table_.clear();
  if (unreadable) unreadable->clear();
  // Read as every file of the station is: a link there is refused.
  QByteArray bytes;
  QString why;
  if (!StationFile::Read(fileName, &bytes, &why)) {
    // exists() follows links, so a link with no target counts as missing unless it lies in the
    // station, where it is reported.
    const bool there = QFileInfo::exists(fileName) || (QFileInfo(fileName).isSymLink() && StationFile::InStation(fileName));
    if (unreadable && there) *unreadable = why;
    return false;
  }
  Parse(bytes);
  return true;
}

void ConfigMgr::Parse(const QByteArray& bytes) {
  table_.clear();
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0) end = bytes.size();
    qsizetype lineEnd = end;
    if (lineEnd > start && bytes[lineEnd - 1] == '\r') --lineEnd;
    // The length is taken after the CR is dropped: 2046 bytes are parsed, 2047 are skipped.
    if (lineEnd - start <= kMaxLine) ParseLine(bytes.mid(start, lineEnd - start));
    start = end + 1;
  }
}

void ConfigMgr::ParseLine(const QByteArray& line) {
  if (line.isEmpty() || line[0] == '#') return;
  const qsizetype equals = line.indexOf('=');
  if (equals < 0) return;
  const int keyStart = IndexOfNonBlank(line, 0);
  const int valueStart = IndexOfNonBlank(line, equals + 1);
  if (keyStart < 0 || valueStart < 0) return;
  qsizetype keyEnd = line.indexOf(kBlank, keyStart);
  if (keyEnd < 0) keyEnd = line.size();
  // Only a blank ends the key: "Port = 80" gives "Port" and "80", while "Port=80" gives the key
  // "Port=80" with the value "80".
  table_[line.mid(keyStart, keyEnd - keyStart)] = line.mid(valueStart);
}

QByteArray ConfigMgr::Serialize() const {
  QByteArray out;
  for (const auto& [key, value] : table_) out += key + " = " + value + '\n';
  return out;
}

// Owner-only from creation: the file holds the administrator's password
// digest.
bool ConfigMgr::Save(const QString& fileName, QString* error) const {
  return PrivateFiles::Write(fileName, Serialize(), error);
}

QByteArray ConfigMgr::GetString(const QByteArray& key, const QByteArray& defaultValue) const {
  const auto it = table_.find(key);
  return it == table_.end() ? defaultValue : it->second;
}

int ConfigMgr::GetInt(const QByteArray& key, int defaultValue) const {
  const auto it = table_.find(key);
  if (it == table_.end()) return defaultValue;
  const QByteArray text = it->second;  // a copy ends in a NUL for strtol
  errno = 0;
  const long long n = std::strtoll(text.constData(), nullptr, 10);
  // strtoll stops at the limits of long long, so even a longer number is clamped here: 99999999999
  // gives INT_MAX.
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return int(n);
}

void ConfigMgr::Set(const QByteArray& key, const QByteArray& value) { table_[key] = value; }
