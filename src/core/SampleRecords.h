#pragma once
// The records every part of the workstation passes around while a
// measurement is set up, run, evaluated, saved and reported, and the list
// types that hold them.
//
// The in-memory structs are ordinary C++ structs; their file layout is
// written and read field by field by core/RecordIO.h, never by copying the
// struct.
#include <QString>

#include <cstdint>
#include <memory>

#include "core/MyList.h"

// One three-channel point of the live signal (channels A, B, C = 0, 1, 2).
struct DOUBLE_CHANNEL_DATA_STRUCT {
  float Value[3];

  DOUBLE_CHANNEL_DATA_STRUCT() {
    for (int c = 0; c < 3; ++c) Set(c, 0.0f);
  }
  DOUBLE_CHANNEL_DATA_STRUCT(float a, float b, float c) : Value{a, b, c} {}

  // The value of channel 0, 1 or 2; 0.0 for any other channel.
  float Get(int channel) const {
    return (channel >= 0 && channel < 3) ? Value[channel] : 0.0f;
  }
  // Stores into channel 0, 1 or 2; any other channel changes nothing.
  void Set(int channel, float value) {
    if (channel >= 0 && channel < 3) Value[channel] = value;
  }

  bool operator==(const DOUBLE_CHANNEL_DATA_STRUCT&) const = default;
};

// One capture of live points, and the captures of one sample.
using TDoubleChannelDataList = TMyList<DOUBLE_CHANNEL_DATA_STRUCT>;
using SampleDataList = TMyList<TDoubleChannelDataList>;

// One row of the measurement: a carrier blank, a standard, a sample blank or
// a sample to be determined.
//
// `DataList` is shared by every copy of a record (copies are made when a
// record is stored in a list); the captures are released exactly once, when
// the last record referring to them goes away, or earlier by clearing the
// list (ClearSampleLists).
struct SAMPLE_PARAMS {
  static constexpr int kTextWidth = 51;      // No and Name: 50 bytes + zero
  static constexpr int kMaxReadings = 20;    // repeat readings per channel
  static constexpr int kBlankFlags = 5;      // sample blanks that can be deducted

  char No[kTextWidth];
  char Name[kTextWidth];
  float IF[3];
  float RefIF[3];
  float Conc[3];
  float Element[3];  // analysis items (element indexes); NoElement when unset
  float SD[3];
  float RSD[3];
  float Factor[3];
  float Reading[3][kMaxReadings];
  std::shared_ptr<SampleDataList> DataList;
  uint8_t Measured;
  int32_t SeqNo;
  uint16_t Area;
  uint16_t Disk;
  uint16_t Cup;
  uint8_t AutoDilute;
  uint16_t DiluteMultiple;
  float Amount;
  float Volume;
  uint16_t Unit[3];
  uint16_t Type;
  uint8_t BlankFlag[kBlankFlags];

  SAMPLE_PARAMS();

  // Texts are cut to 50 bytes of code page 936 without splitting a character.
  void SetNo(const QString& text);
  void SetName(const QString& text);
  // The text up to the first zero byte, never past the field.
  QString GetNo() const;
  QString GetName() const;
};

// Why `name` cannot be a sample's name: it holds characters code page 936
// lacks (they would all be stored as "?"); empty when it can.
QString SampleNameRefusal(const QString& name);

// Fit flag of one standard: 0 = takes part in the calibration fit, 1 = left out.
struct SAMPLE_DOFIT {
  uint8_t Value = 0;
  SAMPLE_DOFIT() = default;
  explicit SAMPLE_DOFIT(uint8_t v) : Value(v) {}
};

// One standard-concentration row of the method.
struct CONC_PARAMS {
  uint16_t Area = 1;
  uint16_t Disk = 1;
  uint16_t Cup = 1;
  double Conc[3] = {0.0, 0.0, 0.0};
};

// A user record (the workstation keeps only the current user).
struct USER_PARAMS {
  static constexpr int kNameWidth = 51;
  char Name[kNameWidth] = {};
  char Text2[51] = {};
  char Text3[21] = {};
  uint32_t Rights = 0;  // bit n = right n
  uint8_t Flag1 = 0;
  uint8_t Flag2 = 0;
  uint8_t Reserved[8] = {};

  void SetName(const QString& text);
  QString GetName() const;
  // n < 0 does nothing; rights above 31 have no bit and are never held.
  void SetRight(int32_t n, bool on);
  bool HasRight(int32_t n) const;
};

// The sample record of the speciation mode.
struct SA_SAMPLE_PARAMS {
  static constexpr int kNameWidth = 51;
  uint8_t Flag = 0;
  int32_t Value = 0;
  char Name[kNameWidth] = {};

  SA_SAMPLE_PARAMS();
  void SetName(const QString& text);
  QString GetName() const;
};

using TSampleList = TMyList<SAMPLE_PARAMS>;
using TSampleDeleteList = TMyList<SAMPLE_DOFIT>;
using TConcList = TMyList<CONC_PARAMS>;
using TUserList = TMyList<USER_PARAMS>;
using TSaSampleList = TMyList<SA_SAMPLE_PARAMS>;
using TScanList = TMyList<double>;
