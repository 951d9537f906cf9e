/*
 * Edits the scan time and scan interval held by the method. ApplyBtnClick runs CheckInput, which
 * first requires both texts to be integers and then calls ApplyScanTime and ApplyScanInterval;
 * each checks its own range and writes its value to the method. Only when both succeed are the
 * sample page's axes reset and the dialog accepted, otherwise it stays open.
 */
#include "measure/TSetRealTimeForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/Method.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "measure/TSampleForm.h"
#include "widgets/WaitCursor.h"

namespace {

constexpr int kMsgIntervalZero = 245;
constexpr int kScanTimeMin = 1;
constexpr int kScanTimeMax = 3600;
constexpr int kIntervalStep = 30;
constexpr char _InputErrorStr[] = "Input error, please input again!";
constexpr char _FaileSetRealTimeStr[] = "Scanning time error, please input again!";
constexpr char _FaileSetScanIntervalStr[] = "Scanning interval error, please input again!";

// Blanks around the number are ignored. On unreadable text toLongLong yields 0, so `value` becomes
// 0 and the result is false.
bool ParseInteger(const QString& text, qlonglong& value) {
  bool ok = false;
  value = text.trimmed().toLongLong(&ok);
  return ok;
}

void Refuse(const char* text) {
  PresentMessage(QString::fromLatin1(text), QString::fromUtf8(_Prompt), MB_OK);
}

}  // namespace

TSetRealTimeForm::TSetRealTimeForm(Method& method, TSampleForm* page, QWidget* owner)
    : QDialog(owner), method_(method), page_(page) {
  setObjectName(QStringLiteral("SetRealTimeForm"));
  setWindowTitle(QStringLiteral("Real time settings"));
  setFixedSize(321, 206);
  RzGroupBox1 = new QGroupBox(QStringLiteral("Real time settings"), this);
  RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
  RzGroupBox1->setFlat(true);
  RzGroupBox1->setGeometry(16, 12, 289, 129);
  auto label = [this](const QString& text, int x, int y) {
    QLabel* l = new QLabel(text, RzGroupBox1);
    l->setGeometry(x, y, 100, 20);
    return l;
  };
  label(QStringLiteral("Scan time:"), 16, 32);
  ScanTimeEdit = new QLineEdit(RzGroupBox1);
  ScanTimeEdit->setObjectName(QStringLiteral("ScanTimeEdit"));
  ScanTimeEdit->setGeometry(112, 30, 121, 22);
  ScanTimeEdit->setToolTip(QStringLiteral("300~3600"));
  ScanTimeEdit->setText(QStringLiteral("300"));
  label(QStringLiteral("s"), 240, 32);
  label(QStringLiteral("Scan interval:"), 16, 80);
  ScanIntervalEdit = new QSpinBox(RzGroupBox1);
  ScanIntervalEdit->setObjectName(QStringLiteral("ScanIntervalEdit"));
  ScanIntervalEdit->setGeometry(112, 78, 121, 22);
  ScanIntervalEdit->setRange(30, 60);
  ScanIntervalEdit->setSingleStep(kIntervalStep);
  ScanIntervalEdit->setValue(30);
  // Only the spin buttons change the interval: 30 or 60.
  ScanIntervalEdit->findChild<QLineEdit*>()->setReadOnly(true);
  label(QStringLiteral("s/time"), 240, 80);
  ApplyBtn = new QPushButton(QStringLiteral("Apply"), this);
  ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
  ApplyBtn->setGeometry(64, 160, 75, 25);
  ApplyBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setGeometry(184, 160, 75, 25);
  connect(ApplyBtn, &QPushButton::clicked, this, &TSetRealTimeForm::ApplyBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetRealTimeForm::ShowSettings(int scanTime, int scanInterval) {
  ScanTimeEdit->setText(QString::number(scanTime));
  // The spin box clamps to its range of 30 to 60, so an interval of 90 is shown as 60.
  ScanIntervalEdit->setValue(scanInterval);
}

void TSetRealTimeForm::ApplyBtnClick() {
  if (!CheckInput()) return;
  // Runs after the new values are in the method and before the dialog closes; the page is
  // optional.
  if (page_) page_->ResetAxes();
  accept();
}

bool TSetRealTimeForm::CheckInput() {
  qlonglong t = 0, i = 0;
  if (!ParseInteger(ScanTimeEdit->text(), t) || !ParseInteger(ScanIntervalEdit->text(), i)) {
    PresentMessage(QString::fromLatin1(_InputErrorStr), QString::fromUtf8(_Prompt), MB_OK | MB_ICONERROR);
    return false;
  }
  if (i < 0) return false;
  // Apply stays disabled through both steps and any message they show, and is enabled again
  // whatever the result.
  ApplyBtn->setEnabled(false);
  // The && stops at the first refusal, so the analyst gets one message at a time.
  const bool ok = ApplyScanTime() && ApplyScanInterval();
  ApplyBtn->setEnabled(true);
  return ok;
}

bool TSetRealTimeForm::ApplyScanTime() {
  WaitCursor cursor;
  qlonglong t = 0, i = 0;
  // The parse results can be ignored: a failed parse leaves 0, which the range checks here and in
  // ApplyScanInterval refuse.
  ParseInteger(ScanTimeEdit->text(), t);
  ParseInteger(ScanIntervalEdit->text(), i);
  // A scan shorter than its interval would have no row period.
  if (t < kScanTimeMin || t > kScanTimeMax || t < i) {
    Refuse(_FaileSetRealTimeStr);
    return false;
  }
  // The limit of 3600 checked above keeps the value well inside 16 bits.
  method_.ScanTime = static_cast<uint16_t>(t);
  return true;
}

bool TSetRealTimeForm::ApplyScanInterval() {
  WaitCursor cursor;
  qlonglong i = 0;
  ParseInteger(ScanIntervalEdit->text(), i);
  if (i <= 0) {
    Refuse(_FaileSetScanIntervalStr);
    return false;
  }
  // The store below keeps only the low 16 bits. For example 983040 is a multiple of 30 and would
  // pass the step check, yet it would be stored as 0.
  if ((i & 0xFFFF) == 0) {
    ShowMessageByCode(kMsgIntervalZero);
    return false;
  }
  // The rows come every interval div 30 cycles of 30 s.
  if (i < kIntervalStep || i % kIntervalStep != 0) {
    Refuse(_FaileSetScanIntervalStr);
    return false;
  }
  // What arrives here is a multiple of 30: 30 and 60 pass, while 45 leaves a remainder of 15 and
  // is refused.
  method_.ScanInterval = static_cast<uint16_t>(i);
  return true;
}
