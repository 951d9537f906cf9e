#include "setup/TMeterFrameForm_1.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/MessageTable.h"
#include "link/Instrument.h"
#include "link/InstrumentConnect.h"
#include "link/TVtComm32.h"

namespace {

constexpr char _FaileOrderOpenWashStr[] = "washing with power on command sending error!";
constexpr char _SuccessWanshBootStr[] = "Washing with power on success";
constexpr char _FaileOrderExhaustStr[] = "The flow path system exhaust command sending error!";
constexpr char _SuccessExhaustStr[] = "Flow path system exhaust success!";

// The needle to rest, then one exchange with the hourglass cursor; the
// outcome in an error or information box.
template <typename Send>
void RunServiceStep(Instrument& instrument, Method& method, Send send, int seconds, const char* failText, const char* successText) {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  ResetSamplerNeedle(instrument, method);
  const bool done = instrument.Link().Exchange(send, {.seconds = seconds}).Done();
  QGuiApplication::restoreOverrideCursor();
  if (done)
    ShowInfo(QString::fromUtf8(successText));
  else
    ShowError(QString::fromUtf8(failText));
}

}  // namespace

TMeterFrameForm_1::TMeterFrameForm_1(Instrument& instrument, Method& method, QWidget* owner)
    : QWidget(owner), instrument_(instrument), method_(method) {
  setObjectName(QStringLiteral("MeterFrameForm_1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setWidgetResizable(true);
  layout->addWidget(ScrollBox1);
  auto* content = new QWidget();
  Image1 = new QLabel(content);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image2 = new QLabel(content);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->hide();
  PageControl = new QTabWidget(content);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setGeometry(8, 8, 420, 160);
  InstrumentSheet = new QWidget();
  InstrumentSheet->setObjectName(QStringLiteral("InstrumentSheet"));
  PageControl->addTab(InstrumentSheet, QStringLiteral("初始设置"));
  PowerOnCleanBtn = new QPushButton(QStringLiteral("开机清洗"), InstrumentSheet);
  PowerOnCleanBtn->setObjectName(QStringLiteral("PowerOnCleanBtn"));
  PowerOnCleanBtn->setGeometry(20, 24, 120, 32);
  FlowExhaustBtn = new QPushButton(QStringLiteral("排气"), InstrumentSheet);
  FlowExhaustBtn->setObjectName(QStringLiteral("FlowExhaustBtn"));
  FlowExhaustBtn->setGeometry(160, 24, 120, 32);
  ScrollBox1->setWidget(content);
  connect(PowerOnCleanBtn, &QPushButton::clicked, this, [this] { PowerOnCleanBtnClick(); });
  connect(FlowExhaustBtn, &QPushButton::clicked, this, [this] { FlowExhaustBtnClick(); });
}

TMeterFrameForm_1::~TMeterFrameForm_1() = default;

void TMeterFrameForm_1::PowerOnCleanBtnClick() {
  RunServiceStep(instrument_, method_, [](LinkCommands& c) { return c.PowerOnWash(70); }, 70, _FaileOrderOpenWashStr,
                 _SuccessWanshBootStr);
}

void TMeterFrameForm_1::FlowExhaustBtnClick() {
  RunServiceStep(instrument_, method_, [](LinkCommands& c) { return c.FlowExhaust(0, 120); }, 120,
                 _FaileOrderExhaustStr, _SuccessExhaustStr);
}
