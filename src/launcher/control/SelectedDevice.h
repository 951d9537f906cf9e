#pragma once
// The engine the control hands out: it picks the reader when the engine
// starts.  The driver key's value "Engine" may force one: "libfprint" (a
// reader libfprint drives; the value "Reader" may name its driver or device
// id) or "folder" (the software reader of the value "Folder").  Without it:
// a libfprint reader when one is present, else the reader folder when it
// exists, else no reader.
#include <memory>

#include "launcher/FingerprintDevice.h"

class SelectedDevice : public FingerprintDevice {
 public:
  SelectedDevice();
  ~SelectedDevice() override;

  void SetEvents(FingerprintEvents* events) override;
  int InitEngine() override;
  void EndEngine() override;
  QByteArray GetTemplate() const override { return device_->GetTemplate(); }
  QByteArray DecodeTemplate(const QByteArray& text) const override { return device_->DecodeTemplate(text); }
  QByteArray EncodeTemplate(const QByteArray& value) const override { return device_->EncodeTemplate(value); }
  bool VerFinger(const QByteArray& registered, const QByteArray& captured) const override {
    return device_->VerFinger(registered, captured);
  }
  void BeginEnroll() override { device_->BeginEnroll(); }
  void CancelEnroll() override { device_->CancelEnroll(); }
  bool IsRegister() const override { return device_->IsRegister(); }
  int EnrollIndex() const override { return device_->EnrollIndex(); }
  QImage LastImage() const override { return device_->LastImage(); }
  void SetGallery(const QList<QByteArray>& templateTexts) override;

 private:
  FingerprintEvents* events_ = nullptr;
  QList<QByteArray> gallery_;
  std::unique_ptr<FingerprintDevice> device_;
};
