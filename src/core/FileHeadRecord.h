#pragma once
// FILE_HEAD: the 419-byte header record that opens every framed file of the
// program (method, data, emergency and curve files), right after the magic
// text and the checksum byte.
//
//   offset  width  field
//        0    260  FileName    full path as saved, zero terminated
//      260    102  Operator    user who saved the file, zero terminated
//      362      8  SaveTime    local time as days since 1899-12-30 (f64)
//      370     48  LampParams  lamp block in effect when the file was saved
//      418      1  LoadedFlag  1 once filled from or written to a file
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

#include "core/ParamRecords.h"

struct FILE_HEAD {
  static constexpr int kSize = 419;
  static constexpr int kFileNameWidth = 260;
  static constexpr int kOperatorWidth = 102;
  static constexpr int kOperatorNameWidth = 51;  // the user's name within Operator
  // Bytes that AssignFileInfo copies: FileName, Operator and SaveTime.
  static constexpr int kFileInfoSize = 370;

  char FileName[kFileNameWidth];
  char Operator[kOperatorWidth];
  double SaveTime = 0;
  LAMP_PARAMS LampParams;
  uint8_t LoadedFlag = 0;

  // All zero, LampParams at its defaults.
  FILE_HEAD();

  // Stores at most 259 bytes of text (code page 936, never half a
  // character), then zeros.
  void SetFileName(const QString& text);
  QString GetFileName() const;
  // Stores at most 101 bytes of text, then zeros.
  void SetOperator(const QString& text);
  QString GetOperator() const;
  // Stores at most 50 bytes of the user's name (code page 936, never half a
  // character) and a zero in the first 51 bytes of Operator; the bytes after
  // them are kept as they are.
  void SetOperatorName(const QString& text);
  void SetTime(double saveTime) { SaveTime = saveTime; }
  void SetLampParams(const LAMP_PARAMS& lamp) { LampParams = lamp; }
  // Copies FileName, Operator and SaveTime from another header.
  void AssignFileInfo(const FILE_HEAD& from);

  // The record as stored in a file, and back.  Every byte of the text fields
  // round-trips, including any bytes after the terminator.
  QByteArray ToBytes() const;
  // `bytes` must hold kSize bytes; false (nothing changed) otherwise.
  bool FromBytes(const QByteArray& bytes);

  bool operator==(const FILE_HEAD& other) const { return ToBytes() == other.ToBytes(); }
};

// Local date and time as the day count used in file headers: days since
// 1899-12-30, the fraction being the time of day.
double DateTimeToFileTime(const QDateTime& local);
QDateTime FileTimeToDateTime(double days);
