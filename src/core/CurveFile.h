#pragma once
// The calibration curve file (".afdc") of the standards page: the standards
// with their readings and fit flags, the equation kind of each channel, the
// channel block and the measurement parameters.
//
//   frame    the data file's magic, checksum, FILE_HEAD, body, trailer
//   body     CurveFitted u8, CurveType 3 x i32 (read from version 115 on),
//            CHANNEL_PARAMS 15, MEASURE_PARAMS 45, u32 n, n entries as in
//            the data file (core/DataFileCodec.h), n fit-flag bytes
//
// Reading parses the whole file first and changes nothing unless all of it
// was read and its channels carry the current elements.
#include <QString>

#include "core/FileFrame.h"
#include "core/FileHeadRecord.h"
#include "core/SampleRecords.h"

class Measurement;
class Method;

class ICurveFileHost {
 public:
  virtual ~ICurveFileHost() = default;
  virtual void ShowProgress(int /*position*/, int /*maximum*/) {}
  // Shows the channel-check warning (message box, warning icon, OK).
  virtual void ShowChannelWarning(const QString& text);
  // The setup page reloads its measurement parameters.
  virtual void ReloadMeasureParams() {}
  // The standards are taken as measured (the run goes on after the carrier
  // blank with the sample blanks or samples).
  virtual void SetStandardsDone() {}
  // Copying into unnumbered standards: the sample page's current sample
  // becomes its last sample and a new empty record the last sample.
  virtual void TakeLastSampleAsCurrent() {}
  // Copying into unmeasured numbered standards: the sample page's current
  // list becomes `listType`, its current sample is cleared, its
  // re-measurement buffer emptied and its reading count and list position
  // set to 0.
  virtual void RestartAfterStandards(int /*listType*/) {}
  // The standards page clears its curves; FitCalibration refits them.
  virtual void ClearCurves() {}
  virtual void FitCalibration() {}
  // Last step of a read: the standards' rows are shown again.
  virtual void AfterCurveLoad() {}
};

class CurveFile {
 public:
  static constexpr const char* kExtension = ".afdc";
  static constexpr int kEmptyFileSize = 15 + 1 + FILE_HEAD::kSize + 1 + 12 + 15 + 45 + 4 +
                                        FileFrame::kTrailerSize;  // 518

  enum class ReadResult { Loaded, ChannelsDiffer, Unreadable };

  CurveFile(Method& method, Measurement& measurement, ICurveFileHost* host = nullptr);
  void SetHost(ICurveFileHost* host) { host_ = host ? host : &noHost_; }

  // The page's header, the standards of the last file read, and the
  // numbers of the first and last standard when they were copied.
  FILE_HEAD FileHead;
  TSampleList LoadedStandards;
  int FirstStdNo = 0;
  int LastStdNo = 0;

  // Writes StdList and the method's curve values to head.FileName through a
  // temporary file; with keepFlag 0 sets FileHead's flag byte.  A failed
  // write gives its reason in `error`.
  bool WriteCurveFile(FILE_HEAD head, uint8_t keepFlag = 0, QString* error = nullptr);
  ReadResult ReadCurveFile(const QString& path);

  // True when the file's channels carry the current elements; otherwise
  // shows the warning and gives false.
  bool CheckCurveChannels(const CHANNEL_PARAMS& fileChannels);
  // The warning for a file's channel block ("" for a configuration outside
  // 0..6).
  static QString ChannelWarningText(const CHANNEL_PARAMS& fileChannels);

  // Puts copies of `source` into StdList, numbered as the measurement in
  // memory requires; copies share their captures with the source records.
  void CopyStandardsToList(const TSampleList& source);

  FileFrame::Version WriteVersion = FileFrame::ProgramVersion();

 private:
  ICurveFileHost* host_;
  ICurveFileHost noHost_;
  // Null only when made through the old constructor.
  Method& method_;
  Measurement& measurement_;
};
