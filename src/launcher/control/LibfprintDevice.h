#pragma once
// The engine of a reader that libfprint drives (any reader it supports,
// USB or its virtual ones).  libfprint runs on the global GLib main
// context, which Qt's event loop iterates on the GUI thread (a timer pumps
// it when Qt runs without GLib), so every call here returns at once and
// the results come back as events on that thread.  Only the first search
// for readers of the process waits for libfprint's enumeration.
//
// While the engine is ready and not enrolling, the reader identifies each
// press against the stored prints of this reader that the current users
// name (SetGallery; StoredPrints.h);
// GetTemplate then gives the reference of the print that matched (empty
// when none did).  An enrolment takes the reader's own number of presses,
// all of one finger: a press whose image matches none of the enrolment's
// earlier presses (the project's matcher) is refused and the reader's
// enrolment starts again.  Its print is stored at once and its template is
// that reference.
// DecodeTemplate gives the reference back only when its print is stored
// and was made by this reader, so VerFinger refuses a print of another
// reader.  Matching is libfprint's: on the host for image readers, on the
// reader for those that match on the chip.
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "FingerprintMatcher.h"

#include "launcher/FingerprintDevice.h"

class LibfprintDevice : public FingerprintDevice {
 public:
  // `reader` names the reader to use (its driver or device id); empty: the
  // first one found.
  explicit LibfprintDevice(QString reader);
  ~LibfprintDevice() override;

  // True when a reader of that name (or any, for an empty name) is present.
  static bool ReaderPresent(const QString& reader);

  void SetEvents(FingerprintEvents* events) override { events_ = events; }
  // 0 when the reader was found (it opens in the background: a reader that
  // cannot be opened is reported by ReaderLost); 1 no reader.
  int InitEngine() override;
  void EndEngine() override;
  QByteArray GetTemplate() const override { return template_; }
  QByteArray DecodeTemplate(const QByteArray& text) const override;
  QByteArray EncodeTemplate(const QByteArray& templateValue) const override;
  bool VerFinger(const QByteArray& registered, const QByteArray& captured) const override;
  void BeginEnroll() override;
  void CancelEnroll() override;
  bool IsRegister() const override { return enrolling_; }
  int EnrollIndex() const override { return enrollIndex_; }
  QImage LastImage() const override { return image_; }
  void SetGallery(const QList<QByteArray>& templateTexts) override;

  // What the reader reported, delivered on the engine's thread.
  void Touching();
  void Captured(const QImage& image, const QByteArray& captured, bool read);
  // `run` tells the reader's enrolments apart: one dropped for a refused
  // press reports nothing more.
  void Pressed(int run, const QImage& image, int stages, int completed, bool accepted);
  void Enrolled(int run, const QByteArray& reference);
  void Lost(int reason);

  struct Session;

 private:
  // True when the press matches one of this enrolment's earlier presses
  // (or is the first, or cannot be compared); an agreeing press is kept.
  bool AgreesWithEarlierPresses(const QImage& image);

  QString reader_;
  std::unique_ptr<QObject> relay_;
  FingerprintEvents* events_ = nullptr;
  std::shared_ptr<Session> session_;
  QByteArray template_;
  QImage image_;
  bool enrolling_ = false;
  int enrollIndex_ = 0;
  QList<QByteArray> gallery_;
  std::vector<std::vector<fingerprint::Minutia>> presses_;  // this enrolment's
  int refusedRun_ = -1;
};
