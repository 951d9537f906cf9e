#pragma once
// Follows libfprint's image readers in this process through the state each
// announces ("fpi-image-device-state-changed"), so a test feeds the virtual
// image reader (VirtualReader.h) a press only while the reader waits for a
// finger.  A press that comes while the reader is still starting, capturing
// or waiting for the last finger to go is taken by it in the wrong state:
// libfprint fails its own assertions and the press is lost.
//
//   ImageReaderState state;                 // before the first engine
//   QVERIFY(state.NextWaitForFinger(ms));   // a wait no press was given in
//   reader.Push(image);
//
// The readers run on GLib's global main context, which the test's event
// loop iterates: the state is followed on the test's thread.
// GLib's headers name struct members "signals", a word Qt's headers define.
#pragma push_macro("signals")
#undef signals
#include <fprint.h>
#include <fp-image-device.h>
#include <glib-object.h>
#pragma pop_macro("signals")

#include <QCoreApplication>
#include <QTest>

namespace fingerprint_test {

class ImageReaderState {
 public:
  ImageReaderState() {
    readerClass_ = g_type_class_ref(FP_TYPE_IMAGE_DEVICE);
    signal_ = g_signal_lookup("fpi-image-device-state-changed", FP_TYPE_IMAGE_DEVICE);
    if (signal_ != 0) hook_ = g_signal_add_emission_hook(signal_, 0, &ImageReaderState::OnState, this, nullptr);
  }
  ~ImageReaderState() {
    if (hook_ != 0) g_signal_remove_emission_hook(signal_, hook_);
    g_type_class_unref(readerClass_);
  }
  ImageReaderState(const ImageReaderState&) = delete;
  ImageReaderState& operator=(const ImageReaderState&) = delete;

  // False when this libfprint announces no state (nothing can be followed).
  bool Following() const { return hook_ != 0; }

  // Runs events until the reader waits for a finger in a wait that began
  // after the last one this returned for (or that Forget passed over): one
  // press a wait.  False after `timeoutMs` (a safety net, never a bound).
  bool NextWaitForFinger(int timeoutMs) {
    // What is due already first: an operation being cancelled leaves its
    // wait before a press could reach it.
    QCoreApplication::processEvents();
    if (!QTest::qWaitFor([this] { return waiting_ && waits_ > taken_; }, timeoutMs)) return false;
    taken_ = waits_;
    return true;
  }

  // How many waits for a finger have begun so far, and whether the reader
  // waits now in one begun after the first `waits` of them.
  int Waits() const { return waits_; }
  bool WaitsAgainSince(int waits) const { return waiting_ && waits_ > waits; }

  // The waits begun so far are not for the next press (the engine that
  // waited in them was ended or turned to another operation).
  void Forget() { taken_ = waits_; }

  // Runs events until the reader is closed (nothing when no reader was
  // seen yet): an ended engine's operation has ended for good, and the next
  // engine's waits are its own.
  bool WaitClosed(int timeoutMs) {
    return !device_ || QTest::qWaitFor([this] { return !fp_device_is_open(device_); }, timeoutMs);
  }

 private:
  static gboolean OnState(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
    auto* self = static_cast<ImageReaderState*>(data);
    if (count >= 2 && G_VALUE_HOLDS_OBJECT(&values[0]) && G_VALUE_HOLDS_ENUM(&values[1])) {
      self->device_ = FP_DEVICE(g_value_get_object(&values[0]));
      auto* states = static_cast<GEnumClass*>(g_type_class_ref(G_VALUE_TYPE(&values[1])));
      const GEnumValue* state = g_enum_get_value(states, g_value_get_enum(&values[1]));
      const bool waiting = state && g_strcmp0(state->value_nick, "await-finger-on") == 0;
      g_type_class_unref(states);
      if (waiting && !self->waiting_) ++self->waits_;
      self->waiting_ = waiting;
    }
    return TRUE;  // stays installed
  }

  gpointer readerClass_ = nullptr;
  guint signal_ = 0;
  gulong hook_ = 0;
  FpDevice* device_ = nullptr;  // the reader seen; lives as long as libfprint's context
  bool waiting_ = false;
  int waits_ = 0;
  int taken_ = 0;
};

}  // namespace fingerprint_test
