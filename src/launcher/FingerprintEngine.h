#pragma once
// The fingerprint control as the dialogs use it: one engine per dialog, made
// through the control's registration record (the library named there is
// loaded and asked for a device).  Operations, properties and events keep
// the control's names; templates cross as bytes (value form) and as text
// (EncodeTemplate1, at most 1539 characters).
#include <QByteArray>
#include <QLibrary>
#include <QObject>
#include <QRect>
#include <memory>
#include <stdexcept>

#include "launcher/FingerprintDevice.h"

class QPainter;

class FingerprintEngine : public QObject, private FingerprintEvents {
  Q_OBJECT
 public:
  // A new engine; throws std::runtime_error when the control is not
  // registered or its library cannot be loaded.
  static std::unique_ptr<FingerprintEngine> Create();
  ~FingerprintEngine() override;

  int CreateFPCacheDB() { return ++cacheHandles_; }
  void FreeFPCacheDB(int) {}
  int InitEngine() { return device_->InitEngine(); }
  void EndEngine() { device_->EndEngine(); }
  QByteArray GetTemplate() const { return device_->GetTemplate(); }
  QByteArray DecodeTemplate1(const QByteArray& text) const { return device_->DecodeTemplate(text); }
  QByteArray EncodeTemplate1(const QByteArray& value) const { return device_->EncodeTemplate(value); }
  // One-to-one comparison; `changed` (when given) is always set false.
  bool VerFinger(const QByteArray& registered, const QByteArray& captured, bool learning = false,
                 bool* changed = nullptr) const;
  // Draws the last captured image into `box` (nothing before the first).
  void PrintImageAt(QPainter& painter, const QRect& box) const;
  void CancelEnroll() { device_->CancelEnroll(); }
  void BeginEnroll() { device_->BeginEnroll(); }
  bool IsRegister() const { return device_->IsRegister(); }
  // The template texts of the current users (FingerprintDevice::SetGallery).
  void SetGallery(const QList<QByteArray>& templateTexts) { device_->SetGallery(templateTexts); }
  int EnrollIndex() const { return device_->EnrollIndex(); }

 signals:
  void OnFingerTouching();
  void OnImageReceived(bool image);
  void OnCapture(bool result, const QByteArray& templateValue);
  void OnFeatureInfo(int quality);
  void OnEnroll(bool success, const QByteArray& templateValue);
  // The reader went away while the engine ran: 1 not connected, 2 in use.
  void OnReaderLost(int reason);

 private:
  FingerprintEngine(std::unique_ptr<QLibrary> library, FingerprintDevice* device);
  void FingerTouching() override { emit OnFingerTouching(); }
  void ImageReceived(bool image) override { emit OnImageReceived(image); }
  void Capture(bool result, const QByteArray& t) override { emit OnCapture(result, t); }
  void FeatureInfo(int quality) override { emit OnFeatureInfo(quality); }
  void Enroll(bool success, const QByteArray& t) override { emit OnEnroll(success, t); }
  void ReaderLost(int reason) override { emit OnReaderLost(reason); }

  std::unique_ptr<QLibrary> library_;
  FingerprintDevice* device_ = nullptr;
  int cacheHandles_ = 0;
};
