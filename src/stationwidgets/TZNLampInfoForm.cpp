/*
 * Shows one channel's lamp data as a column of captions and values. The constructor builds the
 * labels from a table of rows, and ShowLampInfo fills them from the instrument status and the
 * method before it opens the dialog modally. The values are read once per call, so an open dialog
 * does not follow later changes.
 */
#include "stationwidgets/TZNLampInfoForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "foundation/Constants.h"
#include "core/FormatFloat.h"
#include "core/Method.h"
#include "core/LampInfo.h"
#include "core/Status.h"
#include "widgets/ModalDialogs.h"

TZNLampInfoForm::TZNLampInfoForm(const Status& status, Method& method, QWidget* owner)
    : QDialog(owner), status_(status), method_(method) {
  setObjectName(QStringLiteral("ZNLampInfoForm"));
  setWindowTitle(QStringLiteral("Lamp Info."));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("Lamp Info."), this);
  auto* grid = new QGridLayout(group);
  // value points to the member that receives the new label, so one table entry both creates the
  // label and sets the field FillValues writes to.
  struct Row {
    QLabel** value;
    const char* name;
    const char* caption;
  };
  const Row rows[] = {
      {&ZNLampId, "ZNLampId", "Lamp No. :"},
      {&ZNLampName, "ZNLampName", "Element :"},
      {&ZNLampProductionDate, "ZNLampProductionDate", "Production date :"},
      {&ZNLampHowLongUsed, "ZNLampHowLongUsed", "Lamp life[mA·h] :"},
      {&ZNLampHV, "ZNLampHV", "Neg. voltage recommended[V] :"},
      {&ZNLampCurrent, "ZNLampCurrent", "Main current recommended[mA] :"},
      {&ZNLampALC, "ZNLampALC", "Aux. current recommended[mA] :"},
      {&ZNLampLifeSpan, "ZNLampLifeSpan", "Design life[mA·h]："},
  };
  int r = 0;
  for (const Row& row : rows) {
    // The captions hold characters outside ASCII, such as the dot in mA·h, and so need UTF-8; the
    // object names are plain ASCII.
    auto* caption = new QLabel(QString::fromUtf8(row.caption), group);
    *row.value = new QLabel(group);
    (*row.value)->setObjectName(QString::fromLatin1(row.name));
    grid->addWidget(caption, r, 0);
    grid->addWidget(*row.value, r, 1);
    // The label is still created, since FillValues writes to it without a null check; only its
    // caption and value are hidden.
    if (row.value == &ZNLampLifeSpan) {
      caption->hide();
      ZNLampLifeSpan->hide();
    }
    ++r;
  }
  layout->addWidget(group);
  OkBtn = new QPushButton(QStringLiteral("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setDefault(true);
  layout->addWidget(OkBtn, 0, Qt::AlignHCenter);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  adjustSize();
  // Runs after adjustSize, because centring needs the final size. Without a primary screen the
  // position is left to the window system.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

void TZNLampInfoForm::FillValues(int index) {
  // The index is not checked here; ShowLampInfo calls this only for 0 to LampInfoCount - 1.
  const LAMP_INFO& info = status_.LampInfo[index];
  ZNLampId->setText(info.GetLampNo());
  const int element = method_.ChannelParams.Element[index];
  // An element number outside 0 to 10 has no symbol to look up, so the label is left as it is.
  if (element >= 0 && element <= 10) ZNLampName->setText(QString::fromLatin1(ElementSymbols[element]));
  ZNLampProductionDate->setText(GetLampDate(info));
  // UsedTime counts tenths: a stored 125 is shown as 12.5.
  ZNLampHowLongUsed->setText(FormatFloat("0.0", info.UsedTime.load() * 0.1));
  ZNLampHV->setText(QString::number(info.RecommendedHighVoltage.load()));
  ZNLampCurrent->setText(QString::number(info.RecommendedMainCurrent.load()));
  ZNLampALC->setText(QString::number(info.RecommendedAuxCurrent.load()));
  ZNLampLifeSpan->setText(QString::number(info.Life.load()));
}

bool TZNLampInfoForm::ShowLampInfo(int index) {
  channel_ = static_cast<int16_t>(index);
  // Another index skips the filling, but the dialog still opens and Channel() reports that index.
  if (index >= 0 && index < LampInfoCount) FillValues(index);
  return ShowModal(*this) == QDialog::Accepted;
}
