#pragma once
// The software engine of the fingerprint control: the software reader, the
// matcher and the enrolment of three accepted presses.
#include <vector>

#include "FingerprintMatcher.h"
#include "SoftwareReader.h"
#include "launcher/FingerprintDevice.h"

class SoftwareDevice : public FingerprintDevice {
 public:
  static constexpr int kEnrollPresses = 3;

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

  // One press (the reader calls it; tests may too).
  void Press(const QImage& image);

 private:
  FingerprintEvents* events_ = nullptr;
  SoftwareReader reader_;
  QImage image_;
  QByteArray template_;
  bool enrolling_ = false;
  int enrollIndex_ = 0;  // presses still to give while enrolling
  std::vector<std::vector<fingerprint::Minutia>> presses_;
};
