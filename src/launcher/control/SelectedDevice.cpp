/*
 * Passes engine calls on to one inner device and swaps that device at each engine start. The event
 * receiver and the gallery are also kept here, so a device created later still gets what was set
 * before it existed. A SoftwareDevice is held from construction, so calls have a target before the
 * first start.
 */
#include "SelectedDevice.h"

#include "LibfprintDevice.h"
#include "SoftwareDevice.h"
#include "foundation/Registry.h"

namespace {
QString DriverValue(const char* name) {
  return Registry::Value(QString::fromLatin1(kFingerprintDriverKey), QString::fromLatin1(name));
}
}  // namespace

SelectedDevice::SelectedDevice() : device_(new SoftwareDevice) {}

SelectedDevice::~SelectedDevice() = default;

void SelectedDevice::SetEvents(FingerprintEvents* events) {
  events_ = events;
  device_->SetEvents(events);
}

int SelectedDevice::InitEngine() {
  device_->EndEngine();
  const QString engine = DriverValue("Engine").trimmed().toLower();
  const QString reader = DriverValue("Reader").trimmed();
  const bool folder = engine == QLatin1String("folder");
  const bool library = engine == QLatin1String("libfprint");
  std::unique_ptr<FingerprintDevice> chosen;
  // Any other "Engine" text, like an absent one, lets the reader's presence decide; "folder" skips
  // that probe.
  if (library || (!folder && LibfprintDevice::ReaderPresent(reader)))
    chosen = std::make_unique<LibfprintDevice>(reader);
  else
    chosen = std::make_unique<SoftwareDevice>();
  chosen->SetEvents(events_);
  chosen->SetGallery(gallery_);
  device_ = std::move(chosen);
  return device_->InitEngine();
}

void SelectedDevice::EndEngine() { device_->EndEngine(); }

void SelectedDevice::SetGallery(const QList<QByteArray>& templateTexts) {
  gallery_ = templateTexts;
  device_->SetGallery(templateTexts);
}
