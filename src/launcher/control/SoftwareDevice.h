#pragma once
// The software engine of the fingerprint control: the software reader, the
// matcher and the enrolment of three accepted presses of one finger (a
// press that does not match the accepted ones is refused like a poor one).
// Minutiae are extracted on a worker thread, one press after another; the
// events follow on the thread that made the device.
#include <QObject>
#include <memory>
#include <vector>

#include "FingerprintMatcher.h"
#include "SoftwareReader.h"
#include "launcher/FingerprintDevice.h"

class SoftwareDevice : public FingerprintDevice {
 public:
  static constexpr int kEnrollPresses = 3;

  SoftwareDevice();
  ~SoftwareDevice() override;

  void SetEvents(FingerprintEvents* events) override { events_ = events; }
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

  // One press (the reader calls it; tests may too): extracted off this
  // thread, its events follow later.
  void Press(const QImage& image);

  // Hands results of the worker back to the device's thread; it outlives
  // the device while a press is still being extracted.
  struct Relay : QObject {
    SoftwareDevice* device = nullptr;
  };

 private:
  void Extracted(const QImage& grey, const fingerprint::Extraction& e, unsigned generation);

  FingerprintEvents* events_ = nullptr;
  SoftwareReader reader_;
  QImage image_;
  QByteArray template_;
  bool enrolling_ = false;
  int enrollIndex_ = 0;  // presses still to give while enrolling
  std::vector<std::vector<fingerprint::Minutia>> presses_;
  std::shared_ptr<Relay> relay_;
  unsigned generation_ = 0;  // presses of an earlier enrolment or session are dropped
};
