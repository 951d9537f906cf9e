#include "SoftwareDevice.h"

#include "TemplateCodec.h"
#include "platform/Registry.h"

int SoftwareDevice::InitEngine() {
  reader_.OnPress = [this](const QImage& image) { Press(image); };
  return reader_.Open(Registry::Value(QString::fromLatin1(kFingerprintDriverKey), QStringLiteral("Folder")));
}

void SoftwareDevice::EndEngine() {
  reader_.Close();
  CancelEnroll();
}

QByteArray SoftwareDevice::DecodeTemplate(const QByteArray& text) const { return fingerprint::DecodeText(text); }

QByteArray SoftwareDevice::EncodeTemplate(const QByteArray& templateValue) const {
  return fingerprint::UnpackTemplate(templateValue) ? fingerprint::EncodeText(templateValue) : QByteArray();
}

bool SoftwareDevice::VerFinger(const QByteArray& registered, const QByteArray& captured) const {
  const auto a = fingerprint::UnpackTemplate(registered);
  const auto b = fingerprint::UnpackTemplate(captured);
  return a && b && !a->empty() && !b->empty() && fingerprint::Verify(*b, *a);
}

void SoftwareDevice::BeginEnroll() {
  presses_.clear();
  enrolling_ = true;
  enrollIndex_ = kEnrollPresses;
}

void SoftwareDevice::CancelEnroll() {
  presses_.clear();
  enrolling_ = false;
  enrollIndex_ = 0;
}

void SoftwareDevice::Press(const QImage& image) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  fingerprint::GreyImage g;
  g.width = grey.width();
  g.height = grey.height();
  g.pixels.resize(size_t(g.width) * size_t(g.height));
  for (int y = 0; y < g.height; ++y)
    std::copy_n(grey.constScanLine(y), g.width, g.pixels.data() + size_t(y) * size_t(g.width));
  const fingerprint::Extraction e = fingerprint::Extract(g);

  image_ = grey;
  if (events_) events_->FingerTouching();
  if (events_) events_->ImageReceived(true);
  if (!enrolling_) {
    template_ = e.quality == 0 ? fingerprint::PackTemplate(e.minutiae) : QByteArray();
    if (events_) events_->Capture(e.quality == 0, template_);
    return;
  }
  if (events_) events_->FeatureInfo(e.quality);
  if (e.quality != 0) return;
  presses_.push_back(e.minutiae);
  --enrollIndex_;
  if (int(presses_.size()) < kEnrollPresses) return;
  template_ = fingerprint::PackTemplate(fingerprint::Merge(presses_));
  enrolling_ = false;
  presses_.clear();
  if (events_) events_->Enroll(true, template_);
}
