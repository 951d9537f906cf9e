/*
 * Finds the control library through its registry record, loads it and wraps the device it makes.
 * Create checks each step and throws before an engine exists; the constructor then makes the
 * engine the device's event receiver, and the header's overrides turn those events into signals.
 * The engine owns the device until its destructor frees it.
 */
#include "launcher/FingerprintEngine.h"

#include <QFileInfo>
#include <QPainter>

#include "foundation/Registry.h"

std::unique_ptr<FingerprintEngine> FingerprintEngine::Create() {
  const QString path = Registry::Value(QString::fromLatin1(kFingerprintClassKey), QStringLiteral("Path"));
  if (path.isEmpty()) throw std::runtime_error("the fingerprint control is not registered");
  if (!QFileInfo(path).isAbsolute()) throw std::runtime_error("the fingerprint control's record names no absolute path");
  auto library = std::make_unique<QLibrary>(path);
  if (!library->load()) throw std::runtime_error("the fingerprint control cannot be loaded");
  auto create = reinterpret_cast<CreateFingerprintDeviceFn>(library->resolve(kCreateFingerprintDevice));
  FingerprintDevice* device = create ? create() : nullptr;
  if (!device) throw std::runtime_error("the fingerprint control makes no engine");
  return std::unique_ptr<FingerprintEngine>(new FingerprintEngine(std::move(library), device));
}

FingerprintEngine::FingerprintEngine(std::unique_ptr<QLibrary> library, FingerprintDevice* device)
    : library_(std::move(library)), device_(device) {
  device_->SetEvents(this);
}

FingerprintEngine::~FingerprintEngine() {
  // Detached before EndEngine, so the device is not left pointing at an object under destruction
  // while it shuts down.
  device_->SetEvents(nullptr);
  device_->EndEngine();
  delete device_;  // made by the library, freed before it is unloaded
  device_ = nullptr;
  // The library stays loaded: Qt keeps one instance per process anyway.
}

bool FingerprintEngine::VerFinger(const QByteArray& registered, const QByteArray& captured, bool, bool* changed) const {
  if (changed) *changed = false;
  return device_->VerFinger(registered, captured);
}

void FingerprintEngine::PrintImageAt(QPainter& painter, const QRect& box) const {
  const QImage image = device_->LastImage();
  if (image.isNull()) return;
  // The image is stretched to fill `box`; its proportions are not kept.
  painter.drawImage(box, image);
}
