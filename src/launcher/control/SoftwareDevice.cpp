/*
 * Turns reader images into fingerprint events. A press is made grey on the calling thread,
 * extracted on a shared worker, then queued back through the relay, where it becomes a capture or
 * one step of an enrolment. A generation number taken with the press decides whether its result
 * still counts when it returns.
 */
#include "SoftwareDevice.h"

#include <QThreadPool>

#include "GreyPress.h"
#include "TemplateCodec.h"
#include "foundation/Registry.h"

namespace {
// One worker for every device of the library: presses are extracted in the
// order they came.
QThreadPool& ExtractionPool() {
  // The pool is never deleted, so no static destructor waits for a running extraction at process
  // exit.
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(1);
    return p;
  }();
  return *pool;
}
}  // namespace

SoftwareDevice::SoftwareDevice()
    : relay_(new Relay, [](Relay* r) { r->deleteLater(); }) {
  relay_->device = this;
}

SoftwareDevice::~SoftwareDevice() {
  // Queued results test this pointer on the relay's thread, so clearing it there makes late ones
  // do nothing. The relay itself goes by deleteLater, since the worker may drop the last
  // reference.
  relay_->device = nullptr;
  reader_.Close();
}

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
  // A template with zero minutiae unpacks but never matches.
  return a && b && !a->empty() && !b->empty() && fingerprint::Verify(*b, *a);
}

void SoftwareDevice::BeginEnroll() {
  // Presses still being extracted carry the old number: one taken at 4 is dropped once this makes
  // it 5.
  ++generation_;
  presses_.clear();
  enrolling_ = true;
  enrollIndex_ = kEnrollPresses;
}

void SoftwareDevice::CancelEnroll() {
  ++generation_;
  presses_.clear();
  enrolling_ = false;
  enrollIndex_ = 0;
}

void SoftwareDevice::Press(const QImage& image) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  fingerprint::GreyImage g = fingerprint::GreyPress(grey);
  const unsigned generation = generation_;
  std::shared_ptr<Relay> relay = relay_;
  ExtractionPool().start([relay, grey, g = std::move(g), generation]() mutable {
    fingerprint::Extraction e = fingerprint::Extract(g);
    // Read before the lambda below moves the shared pointer away, as the order of argument
    // evaluation is not fixed.
    Relay* target = relay.get();
    QMetaObject::invokeMethod(
        target,
        [relay = std::move(relay), grey, e = std::move(e), generation] {
          if (relay->device) relay->device->Extracted(grey, e, generation);
        },
        Qt::QueuedConnection);
  });
}

void SoftwareDevice::Extracted(const QImage& grey, const fingerprint::Extraction& e, unsigned generation) {
  if (generation != generation_ || !reader_.IsOpen()) return;
  image_ = grey;
  if (events_) events_->FingerTouching();
  if (events_) events_->ImageReceived(true);
  if (!enrolling_) {
    template_ = e.quality == 0 ? fingerprint::PackTemplate(e.minutiae) : QByteArray();
    if (events_) events_->Capture(e.quality == 0, template_);
    return;
  }
  // The presses of one enrolment must come from one finger: a press that
  // does not match every press accepted so far is refused.
  bool accepted = e.quality == 0;
  for (const auto& earlier : presses_)
    if (accepted && !fingerprint::Verify(e.minutiae, earlier)) accepted = false;
  if (events_) events_->FeatureInfo(accepted ? 0 : 1);
  if (!accepted) return;
  presses_.push_back(e.minutiae);
  // Goes 3, 2, 1, 0 over the accepted presses; a refused one leaves it unchanged.
  --enrollIndex_;
  if (int(presses_.size()) < kEnrollPresses) return;
  template_ = fingerprint::PackTemplate(fingerprint::Merge(presses_));
  enrolling_ = false;
  presses_.clear();
  if (events_) events_->Enroll(true, template_);
}
