#pragma once
// What the service controls of the setup page share: the texts and checks
// of their inputs, one exchange with the instrument, and the guards that
// keep the hourglass, the keep-alive and a control's state right on every
// way out of an operation.
#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <optional>

#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "widgets/WaitCursor.h"

namespace ServiceSteps {

inline constexpr int kServiceFurnaceMotor = 2;
inline constexpr char kSvcErrorCaption[] = "Error";
inline constexpr char kSvc_SetFaileStr[] = "Set Failed!";
inline constexpr char kSvc_SetSuccessStr[] = "Set Success!";

inline QString SvcText(const char* text) { return QString::fromUtf8(text); }

// A message box with the stop icon, captioned "Error".
inline void SvcErrorBox(const char* text) {
  PresentMessage(SvcText(text), SvcText(kSvcErrorCaption), MB_OK | MB_ICONSTOP);
}

// The whole number of a text (blanks around it allowed); nothing for any
// other text.
inline std::optional<long long> SvcInteger(const QString& text) {
  bool ok = false;
  const long long v = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// The conversion error shown where a text that is no number ends a command.
inline void SvcShowNotInteger(const QString& text) {
  ShowError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// Keeps the keep-alive thread silent while a long operation has the
// instrument; the previous state comes back on every way out.
class SvcKeepAliveQuiet {
 public:
  explicit SvcKeepAliveQuiet(std::atomic<uint8_t>& paused) : paused_(paused), previous_(paused.exchange(1)) {}
  ~SvcKeepAliveQuiet() { paused_ = previous_; }
  SvcKeepAliveQuiet(const SvcKeepAliveQuiet&) = delete;
  SvcKeepAliveQuiet& operator=(const SvcKeepAliveQuiet&) = delete;

 private:
  std::atomic<uint8_t>& paused_;
  uint8_t previous_;
};

// Disables a widget for the life of the guard; the widget may be gone by
// then (a wait keeps the event loop running).
class SvcDisabled {
 public:
  explicit SvcDisabled(QWidget* w) : w_(w) {
    if (w_) w_->setEnabled(false);
  }
  ~SvcDisabled() {
    if (w_) w_->setEnabled(true);
  }
  SvcDisabled(const SvcDisabled&) = delete;
  SvcDisabled& operator=(const SvcDisabled&) = delete;

 private:
  QPointer<QWidget> w_;
};

}  // namespace ServiceSteps
