#pragma once
// What the fingerprint control library hands the launcher: a reader with its
// engine behind a plain interface, made by the library's C function
// CreateFingerprintDevice (see FingerprintEngine.h, which wraps it for the
// dialogs).  Events come back through FingerprintEvents on the thread that
// runs the event loop.  Templates cross as bytes: the value form is what
// GetTemplate gives and VerFinger compares; EncodeTemplate turns it into the
// text kept in the users file (at most 1539 characters).
#include <QByteArray>
#include <QImage>
#include <QList>

class FingerprintEvents {
 public:
  virtual ~FingerprintEvents() = default;
  virtual void FingerTouching() = 0;
  virtual void ImageReceived(bool image) = 0;
  virtual void Capture(bool result, const QByteArray& templateValue) = 0;
  virtual void FeatureInfo(int quality) = 0;
  virtual void Enroll(bool success, const QByteArray& templateValue) = 0;
  // The reader went away while the engine ran (unplugged, or failed):
  // 1 not connected, 2 held by another program.  The engine stays ended.
  virtual void ReaderLost(int /*reason*/) {}
};

class FingerprintDevice {
 public:
  virtual ~FingerprintDevice() = default;
  virtual void SetEvents(FingerprintEvents* events) = 0;
  // 0 ready; 1 the reader is missing; 2 another engine holds the reader.
  virtual int InitEngine() = 0;
  virtual void EndEngine() = 0;
  virtual QByteArray GetTemplate() const = 0;
  virtual QByteArray DecodeTemplate(const QByteArray& text) const = 0;
  virtual QByteArray EncodeTemplate(const QByteArray& templateValue) const = 0;
  virtual bool VerFinger(const QByteArray& registered, const QByteArray& captured) const = 0;
  virtual void BeginEnroll() = 0;
  virtual void CancelEnroll() = 0;
  virtual bool IsRegister() const = 0;
  virtual int EnrollIndex() const = 0;
  // The last captured image (null before the first press).
  virtual QImage LastImage() const = 0;
  // The template texts of the current users: an engine that identifies
  // presses against stored prints takes only these prints (none until it
  // is told).  Engines whose templates travel in the text ignore it.
  virtual void SetGallery(const QList<QByteArray>& /*templateTexts*/) {}
};

// The library's factory, exported with C linkage under this name.
inline constexpr char kCreateFingerprintDevice[] = "CreateFingerprintDevice";
using CreateFingerprintDeviceFn = FingerprintDevice* (*)();
