#include "LibfprintDevice.h"

#include <fprint.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <functional>
#include <map>
#include <vector>

#include "GreyPress.h"
#include "launcher/StoredPrints.h"

// libfprint's state of one engine.  It lives on while an operation runs
// (each callback holds it) and until the reader is closed, after the engine
// itself may be gone.
struct LibfprintDevice::Session {
  FpDevice* device = nullptr;
  QPointer<QObject> relay;              // the engine's; null once it is gone
  LibfprintDevice* owner = nullptr;     // valid while relay is
  enum class Op { None, Opening, Identify, Enroll, Closing } op = Op::None;
  enum class Want { Identify, Enroll, Close } want = Want::Identify;
  bool open = false;
  bool lost = false;
  bool fingerOn = false;
  int stages = 0;
  int enrollRun = 0;                    // counts the enrolments started
  QList<QByteArray> allowed;            // the prints the gallery may hold
  GCancellable* cancel = nullptr;
  GPtrArray* gallery = nullptr;
  std::map<FpPrint*, QByteArray> references;
  gulong fingerHandler = 0;
  gulong removedHandler = 0;
};

namespace {
using SessionPtr = std::shared_ptr<LibfprintDevice::Session>;

// The readers of the process: one libfprint context (enumerated once; USB
// readers come and go through its hot-plug handling), the engine that
// claims each reader, and the session that has it open (opening, open or
// closing: it may belong to an engine already ended).
struct Readers {
  FpContext* context = nullptr;
  std::map<FpDevice*, LibfprintDevice::Session*> claimed;
  std::map<FpDevice*, LibfprintDevice::Session*> inUse;
  std::map<FpDevice*, std::vector<std::function<void()>>> afterClose;

  static Readers& Instance() {
    static Readers* readers = new Readers;  // lives as long as the process
    return *readers;
  }

  FpDevice* Find(const QString& name) {
    if (!context) {
      PumpGlibIfNeeded();
      context = fp_context_new();
    }
    GPtrArray* devices = fp_context_get_devices(context);
    for (guint i = 0; devices && i < devices->len; ++i) {
      auto* d = static_cast<FpDevice*>(g_ptr_array_index(devices, i));
      if (name.isEmpty() || name == QString::fromUtf8(fp_device_get_driver(d)) ||
          name == QString::fromUtf8(fp_device_get_device_id(d)))
        return d;
    }
    return nullptr;
  }

  // Qt iterates GLib's global context when it was built with GLib and not
  // told otherwise; else a timer does it.
  static void PumpGlibIfNeeded() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()
                                                                                  ? QCoreApplication::instance()->thread()
                                                                                  : QThread::currentThread());
    if (dispatcher && dispatcher->inherits("QEventDispatcherGlib")) return;
    auto* pump = new QTimer(QCoreApplication::instance());
    pump->setInterval(10);
    QObject::connect(pump, &QTimer::timeout, [] {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
    });
    pump->start();
  }
};

// The holder passed through libfprint's callbacks.
gpointer Hold(const SessionPtr& s) { return new SessionPtr(s); }
SessionPtr Take(gpointer data) {
  auto* holder = static_cast<SessionPtr*>(data);
  SessionPtr s = std::move(*holder);
  delete holder;
  return s;
}
void FreeHolder(gpointer data) { delete static_cast<SessionPtr*>(data); }

// Runs `fn` with the engine later on its thread, never inside a libfprint
// callback (a dialog may end the engine from an event); dropped when the
// engine is gone by then.
void Post(const SessionPtr& s, std::function<void(LibfprintDevice&)> fn) {
  if (!s->relay) return;
  QObject* relay = s->relay;
  LibfprintDevice* owner = s->owner;
  QMetaObject::invokeMethod(relay, [owner, fn = std::move(fn)] { fn(*owner); }, Qt::QueuedConnection);
}

QImage ImageOf(FpPrint* print) {
  FpImage* image = print ? fp_print_get_image(print) : nullptr;
  if (!image) return {};
  gsize length = 0;
  const guchar* data = fp_image_get_data(image, &length);
  const int width = int(fp_image_get_width(image));
  const int height = int(fp_image_get_height(image));
  if (!data || width <= 0 || height <= 0 || length < gsize(width) * gsize(height)) return {};
  return QImage(data, width, height, width, QImage::Format_Grayscale8).copy();
}

// 2 when another user of the reader holds it, else 1.
int OpenFailure(const GError* error) {
  if (g_error_matches(error, FP_DEVICE_ERROR, FP_DEVICE_ERROR_BUSY) ||
      g_error_matches(error, FP_DEVICE_ERROR, FP_DEVICE_ERROR_ALREADY_OPEN) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_BUSY) || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_ADDRESS_IN_USE))
    return 2;
  return 1;
}

void Start(const SessionPtr& s);

void Lost(const SessionPtr& s, int reason) {
  if (s->lost) return;
  s->lost = true;
  Post(s, [reason](LibfprintDevice& d) { d.Lost(reason); });
}

void Finished(const SessionPtr& s) {
  s->op = LibfprintDevice::Session::Op::None;
  g_clear_object(&s->cancel);
  Start(s);
}

// The session no longer holds the reader: an engine waiting for it opens it.
void Released(const SessionPtr& s) {
  Readers& readers = Readers::Instance();
  auto found = readers.inUse.find(s->device);
  if (found == readers.inUse.end() || found->second != s.get()) return;
  readers.inUse.erase(found);
  auto waiting = readers.afterClose.extract(s->device);
  if (!waiting.empty())
    for (auto& fn : waiting.mapped()) fn();
}

void OnClosed(GObject* source, GAsyncResult* result, gpointer data) {
  SessionPtr s = Take(data);
  fp_device_close_finish(FP_DEVICE(source), result, nullptr);
  s->open = false;
  s->op = LibfprintDevice::Session::Op::None;
  Released(s);
}

void OnFingerStatus(FpDevice* device, GParamSpec*, gpointer data) {
  auto* raw = static_cast<LibfprintDevice::Session*>(data);
  const bool on = (fp_device_get_finger_status(device) & FP_FINGER_STATUS_PRESENT) != 0;
  if (on && !raw->fingerOn && raw->relay) {
    QObject* relay = raw->relay;
    LibfprintDevice* owner = raw->owner;
    QMetaObject::invokeMethod(relay, [owner] { owner->Touching(); }, Qt::QueuedConnection);
  }
  raw->fingerOn = on;
}

void OnRemoved(FpDevice*, gpointer data) {
  auto* raw = static_cast<LibfprintDevice::Session*>(data);
  if (raw->lost || !raw->relay) return;
  raw->lost = true;
  QObject* relay = raw->relay;
  LibfprintDevice* owner = raw->owner;
  QMetaObject::invokeMethod(relay, [owner] { owner->Lost(1); }, Qt::QueuedConnection);
}

void OnOpened(GObject* source, GAsyncResult* result, gpointer data) {
  SessionPtr s = Take(data);
  GError* error = nullptr;
  const bool opened = fp_device_open_finish(FP_DEVICE(source), result, &error);
  s->op = LibfprintDevice::Session::Op::None;
  if (!opened) {
    const int reason = OpenFailure(error);
    g_clear_error(&error);
    Released(s);
    if (s->want != LibfprintDevice::Session::Want::Close) Lost(s, reason);
    return;
  }
  s->open = true;
  s->stages = fp_device_get_nr_enroll_stages(s->device);
  s->fingerHandler = g_signal_connect(s->device, "notify::finger-status", G_CALLBACK(OnFingerStatus), s.get());
  if (g_signal_lookup("removed", FP_TYPE_DEVICE) != 0)
    s->removedHandler = g_signal_connect(s->device, "removed", G_CALLBACK(OnRemoved), s.get());
  Start(s);
}

// The stored prints of the current users that this reader can match; a
// print no user names (left over from a replaced users file) is never
// matched.
void LoadGallery(const SessionPtr& s) {
  if (s->gallery) g_ptr_array_unref(s->gallery);
  s->references.clear();
  s->gallery = g_ptr_array_new_with_free_func(g_object_unref);
  QList<QByteArray> taken;
  for (const QByteArray& reference : s->allowed) {
    if (!StoredPrints::IsReference(reference) || taken.contains(reference)) continue;
    taken << reference;
    const QByteArray bytes = StoredPrints::Read(reference);
    if (bytes.isEmpty()) continue;
    FpPrint* print = fp_print_deserialize(reinterpret_cast<const guchar*>(bytes.constData()), gsize(bytes.size()), nullptr);
    if (!print) continue;
    if (!fp_print_compatible(print, s->device)) {
      g_object_unref(print);
      continue;
    }
    g_ptr_array_add(s->gallery, print);
    s->references[print] = reference;
  }
}

void OnMatch(FpDevice*, FpPrint* match, FpPrint* print, gpointer data, GError* error) {
  const SessionPtr& s = *static_cast<SessionPtr*>(data);
  const QImage image = ImageOf(print);
  QByteArray captured;
  if (match) {
    auto found = s->references.find(match);
    if (found != s->references.end()) captured = found->second;
  }
  const bool read = error == nullptr;
  Post(s, [image, captured, read](LibfprintDevice& d) { d.Captured(image, captured, read); });
}

bool Fatal(const GError* error) {
  return error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) && error->domain != FP_DEVICE_RETRY;
}

void OnIdentified(GObject* source, GAsyncResult* result, gpointer data) {
  SessionPtr s = Take(data);
  GError* error = nullptr;
  fp_device_identify_finish(FP_DEVICE(source), result, nullptr, nullptr, &error);
  if (Fatal(error)) Lost(s, 1);
  g_clear_error(&error);
  Finished(s);
}

void OnProgress(FpDevice*, gint completed, FpPrint* print, gpointer data, GError* error) {
  const SessionPtr& s = *static_cast<SessionPtr*>(data);
  const QImage image = ImageOf(print);
  const int stages = s->stages;
  const int run = s->enrollRun;
  const bool accepted = error == nullptr;
  Post(s, [run, image, stages, completed, accepted](LibfprintDevice& d) {
    d.Pressed(run, image, stages, completed, accepted);
  });
}

void OnEnrolled(GObject* source, GAsyncResult* result, gpointer data) {
  SessionPtr s = Take(data);
  GError* error = nullptr;
  FpPrint* print = fp_device_enroll_finish(FP_DEVICE(source), result, &error);
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (Fatal(error)) Lost(s, 1);
  g_clear_error(&error);
  QByteArray reference;
  if (print) {
    guchar* bytes = nullptr;
    gsize length = 0;
    if (fp_print_serialize(print, &bytes, &length, nullptr) && length <= gsize(StoredPrints::kMaxPrintBytes)) {
      reference = StoredPrints::NewReference();
      if (!StoredPrints::Write(reference, QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(length))))
        reference.clear();
    }
    g_free(bytes);
    g_object_unref(print);
  }
  if (!cancelled) {
    if (s->want == LibfprintDevice::Session::Want::Enroll) s->want = LibfprintDevice::Session::Want::Identify;
    const int run = s->enrollRun;
    Post(s, [run, reference](LibfprintDevice& d) { d.Enrolled(run, reference); });
  }
  Finished(s);
}

// Starts what the session wants next when nothing runs.
void Start(const SessionPtr& s) {
  using Op = LibfprintDevice::Session::Op;
  using Want = LibfprintDevice::Session::Want;
  if (s->op != Op::None) return;
  if (s->want == Want::Close) {
    if (s->fingerHandler) g_signal_handler_disconnect(s->device, s->fingerHandler);
    if (s->removedHandler) g_signal_handler_disconnect(s->device, s->removedHandler);
    s->fingerHandler = s->removedHandler = 0;
    if (s->gallery) g_ptr_array_unref(s->gallery);
    s->gallery = nullptr;
    s->references.clear();
    if (!s->open) {
      Released(s);
      return;
    }
    s->op = Op::Closing;
    fp_device_close(s->device, nullptr, OnClosed, Hold(s));
    return;
  }
  if (s->lost || !s->open) return;
  s->cancel = g_cancellable_new();
  if (s->want == Want::Enroll) {
    s->op = Op::Enroll;
    ++s->enrollRun;
    FpPrint* blank = fp_print_new(s->device);
    fp_device_enroll(s->device, blank, s->cancel, OnProgress, Hold(s), FreeHolder, OnEnrolled, Hold(s));
    return;
  }
  LoadGallery(s);
  s->op = Op::Identify;
  fp_device_identify(s->device, s->gallery, s->cancel, OnMatch, Hold(s), FreeHolder, OnIdentified, Hold(s));
}

// Asks for `want`, cancelling what runs.
void Ask(const SessionPtr& s, LibfprintDevice::Session::Want want) {
  s->want = want;
  if (s->op == LibfprintDevice::Session::Op::Identify || s->op == LibfprintDevice::Session::Op::Enroll) {
    if (s->cancel) g_cancellable_cancel(s->cancel);
    return;
  }
  Start(s);
}

void Open(const SessionPtr& s) {
  if (s->want == LibfprintDevice::Session::Want::Close) return;
  Readers::Instance().inUse[s->device] = s.get();
  s->op = LibfprintDevice::Session::Op::Opening;
  fp_device_open(s->device, nullptr, OnOpened, Hold(s));
}
}  // namespace

LibfprintDevice::LibfprintDevice(QString reader) : reader_(std::move(reader)), relay_(new QObject) {}

LibfprintDevice::~LibfprintDevice() {
  relay_.reset();  // drops events not yet delivered
  EndEngine();
}

bool LibfprintDevice::ReaderPresent(const QString& reader) { return Readers::Instance().Find(reader) != nullptr; }

int LibfprintDevice::InitEngine() {
  EndEngine();
  FpDevice* device = Readers::Instance().Find(reader_);
  if (!device) return 1;
  Readers& readers = Readers::Instance();
  if (readers.claimed.count(device)) return 2;
  auto s = std::make_shared<Session>();
  s->device = device;
  s->relay = relay_.get();
  s->owner = this;
  s->allowed = gallery_;
  session_ = s;
  readers.claimed[device] = s.get();
  if (readers.inUse.count(device))
    readers.afterClose[device].push_back([s] { Open(s); });  // opens once the last engine closed it
  else
    Open(s);
  return 0;
}

void LibfprintDevice::EndEngine() {
  enrolling_ = false;
  enrollIndex_ = 0;
  refusedRun_ = -1;  // the runs of the next session count afresh
  if (!session_) return;
  SessionPtr s = std::move(session_);
  s->relay = nullptr;
  Readers& readers = Readers::Instance();
  auto claim = readers.claimed.find(s->device);
  if (claim != readers.claimed.end() && claim->second == s.get()) readers.claimed.erase(claim);
  Ask(s, Session::Want::Close);
}

QByteArray LibfprintDevice::DecodeTemplate(const QByteArray& text) const {
  if (!session_ || !StoredPrints::IsReference(text)) return {};
  const QByteArray bytes = StoredPrints::Read(text);
  if (bytes.isEmpty()) return {};
  FpPrint* print = fp_print_deserialize(reinterpret_cast<const guchar*>(bytes.constData()), gsize(bytes.size()), nullptr);
  if (!print) return {};
  const bool ours = fp_print_compatible(print, session_->device);
  g_object_unref(print);
  return ours ? text : QByteArray();
}

QByteArray LibfprintDevice::EncodeTemplate(const QByteArray& templateValue) const {
  return StoredPrints::IsReference(templateValue) ? templateValue : QByteArray();
}

bool LibfprintDevice::VerFinger(const QByteArray& registered, const QByteArray& captured) const {
  return StoredPrints::IsReference(registered) && registered == captured;
}

void LibfprintDevice::SetGallery(const QList<QByteArray>& templateTexts) {
  gallery_ = templateTexts;
  if (!session_ || session_->allowed == templateTexts) return;
  session_->allowed = templateTexts;
  // An identification under way starts again with the new prints.
  if (session_->want == Session::Want::Identify) Ask(session_, Session::Want::Identify);
}

void LibfprintDevice::BeginEnroll() {
  if (!session_) return;
  enrolling_ = true;
  enrollIndex_ = session_->stages;
  presses_.clear();
  Ask(session_, Session::Want::Enroll);
}

void LibfprintDevice::CancelEnroll() {
  enrolling_ = false;
  enrollIndex_ = 0;
  presses_.clear();
  if (session_ && session_->want == Session::Want::Enroll) Ask(session_, Session::Want::Identify);
}

void LibfprintDevice::Touching() {
  if (events_) events_->FingerTouching();
}

void LibfprintDevice::Captured(const QImage& image, const QByteArray& captured, bool read) {
  if (enrolling_) return;
  if (!image.isNull()) {
    image_ = image;
    if (events_) events_->ImageReceived(true);
  }
  template_ = captured;
  if (events_) events_->Capture(read, template_);
}

bool LibfprintDevice::AgreesWithEarlierPresses(const QImage& image) {
  if (image.isNull()) return true;  // a reader that matches on the chip shows no press
  const fingerprint::Extraction e = fingerprint::Extract(fingerprint::GreyPress(image));
  if (e.quality != 0) return true;  // too little to compare; the reader took it
  bool agrees = presses_.empty();
  for (const auto& earlier : presses_)
    if (fingerprint::Verify(e.minutiae, earlier)) {
      agrees = true;
      break;
    }
  if (agrees) presses_.push_back(e.minutiae);
  return agrees;
}

void LibfprintDevice::Pressed(int run, const QImage& image, int stages, int completed, bool accepted) {
  if (!enrolling_ || run == refusedRun_) return;
  if (!image.isNull()) {
    image_ = image;
    if (events_) events_->ImageReceived(true);
  }
  if (accepted && !AgreesWithEarlierPresses(image)) {
    // Another finger than the earlier presses: the reader's enrolment
    // already counted it, so that enrolment is dropped and a new one
    // starts (the earlier presses still say which finger is wanted); the
    // press is reported as refused.
    refusedRun_ = run;
    enrollIndex_ = stages;
    if (events_) events_->FeatureInfo(1);
    if (session_ && enrolling_) Ask(session_, Session::Want::Enroll);
    return;
  }
  // The counter holds the presses still to give, this one included, while
  // the press is reported.
  enrollIndex_ = stages - completed + (accepted ? 1 : 0);
  if (events_) events_->FeatureInfo(accepted ? 0 : 1);
  enrollIndex_ = stages - completed;
}

void LibfprintDevice::Enrolled(int run, const QByteArray& reference) {
  if (run == refusedRun_) {
    StoredPrints::Remove(reference);  // holds a refused press
    return;
  }
  if (!enrolling_) {
    StoredPrints::Remove(reference);
    return;
  }
  enrolling_ = false;
  enrollIndex_ = 0;
  template_ = reference;
  if (events_) events_->Enroll(!reference.isEmpty(), template_);
}

void LibfprintDevice::Lost(int reason) {
  enrolling_ = false;
  if (events_) events_->ReaderLost(reason);
}
