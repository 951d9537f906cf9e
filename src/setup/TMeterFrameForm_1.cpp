/*
 * Builds a page with one tab and two service buttons, and runs the command behind each. Both click
 * handlers pass a name, a link command, a time limit and two result texts to one shared routine.
 * That routine sends the sampler needle to rest, makes a single exchange and reports the outcome
 * in a message box. The instrument and the method are kept by reference, so both must outlive the
 * page.
 */
#include "setup/TMeterFrameForm_1.h"

#include <memory>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/MessageTable.h"
#include "link/Instrument.h"
#include "link/InstrumentConnect.h"
#include "link/LongOperation.h"
#include "link/TVtComm32.h"
#include "widgets/TLongOperationForm.h"

namespace {

constexpr char _FaileOrderOpenWashStr[] = "washing with power on command sending error!";
constexpr char _SuccessWanshBootStr[] = "Washing with power on success";
constexpr char _FaileOrderExhaustStr[] = "The flow path system exhaust command sending error!";
constexpr char _SuccessExhaustStr[] = "Flow path system exhaust success!";

// The needle to rest, then one exchange, as a long operation `name` with a
// window and its Stop; the outcome in an error or information box (none
// after a stop: the operation says what it left).
template <typename Send>
void RunServiceStep(Instrument& instrument, Method& method, const QString& name, Send send, int seconds,
                    const char* failText, const char* successText) {
  LongOperation operation(instrument, nullptr, name);
  // The callback holds the local operation by reference, so it must not be called once this
  // function has returned.
  operation.SetView(std::make_unique<TLongOperationForm>([&operation] { operation.Stop(); }));
  operation.SetSafeState({LongOperation::FlowCircuitHalt()});
  operation.ShowStep(name + QStringLiteral(", please wait..."));
  // The needle goes to rest before the command is sent. It gets the operation's stop signal, so
  // that Stop also reaches this first part.
  ResetSamplerNeedle(instrument, method, operation.StopSignal());
  const bool done = operation.Exchange(send, {.seconds = seconds}).Done();
  // A stopped exchange must not be reported as a failed one, so the stop is tested before either
  // box is chosen.
  if (operation.Stopped()) return;
  operation.End();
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
  // Made without a parent on purpose: setWidget at the end of the constructor hands it to the
  // scroll area, which then owns it and all its children.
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

// Qt deletes the child widgets together with their parent, so nothing is released here.
TMeterFrameForm_1::~TMeterFrameForm_1() = default;

void TMeterFrameForm_1::PowerOnCleanBtnClick() {
  // The 70 appears twice, as the argument of the command and as the wait for its reply; change
  // both together.
  RunServiceStep(instrument_, method_, QStringLiteral("The power-on wash"),
                 [](LinkCommands& c) { return c.PowerOnWash(70); }, 70, _FaileOrderOpenWashStr, _SuccessWanshBootStr);
}

void TMeterFrameForm_1::FlowExhaustBtnClick() {
  RunServiceStep(instrument_, method_, QStringLiteral("The exhaust"),
                 [](LinkCommands& c) { return c.FlowExhaust(0, 120); }, 120, _FaileOrderExhaustStr, _SuccessExhaustStr);
}
