// The wizard's window: its pages, its buttons and the page flow.
#include "service/TSelfForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/AbortKey.h"
#include "core/Measurement.h"
#include "foundation/Clock.h"
#include "widgets/ChartLibrary.h"

namespace {

QLabel* Pane(QWidget* parent, const char* name, const QString& text = QStringLiteral("?")) {
  auto* pane = new QLabel(text, parent);
  pane->setObjectName(QString::fromLatin1(name));
  QSizePolicy policy = pane->sizePolicy();
  policy.setRetainSizeWhenHidden(true);  // a progress bar takes its place meanwhile
  pane->setSizePolicy(policy);
  return pane;
}

QLabel* Heading(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QProgressBar* HiddenBar(QWidget* parent, const char* name) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setRange(0, 100);
  bar->hide();
  return bar;
}

// A line chart with its two axes (titles and ranges as the page shows them),
// its view added to `layout`.  `reverseX`: the values of the horizontal axis
// grow from right to left.
QChart* LineChart(QWidget* parent, QVBoxLayout* layout, const char* name,
                  std::initializer_list<std::pair<QLineSeries**, const char*>> series, double xMin,
                  double xMax, double yMin, double yMax, const QString& xTitle, const QString& yTitle,
                  bool legend, bool reverseX = false) {
  ChartSpec spec;
  spec.objectName = QString::fromLatin1(name);
  // Short labels ("%g": 240, not 240.0) so a small chart draws them whole
  // instead of eliding them.
  spec.x = {true, xMin, xMax, xTitle, QStringLiteral("%g"), reverseX};
  spec.y = {true, yMin, yMax, yTitle, QStringLiteral("%g")};
  spec.hasMargins = true;
  spec.margins = QMargins(4, 4, 4, 4);
  for (const auto& [slot, seriesName] : series)
    spec.series << ChartSeriesSpec{QString::fromLatin1(seriesName), QString::fromLatin1(seriesName), QColor()};
  spec.legend = legend;
  spec.legendAtBottom = true;
  spec.viewMinimumHeight = 220;
  const ChartParts parts = ChartLibrary::MakeChart(spec, parent);
  int i = 0;
  for (const auto& [slot, seriesName] : series) *slot = parts.series.value(i++);
  if (parts.viewWidget) layout->addWidget(parts.viewWidget);
  return parts.chart;
}

}  // namespace

TSelfForm::TSelfForm(Instrument& instrument, Method& method, Measurement& measurement, QWidget* owner)
    : QDialog(owner),
      instrument_(instrument),
      method_(method),
      measurement_(measurement),
      linkHeld_(instrument.Operations()) {
  setObjectName(QStringLiteral("SelfForm"));
  setWindowTitle(QStringLiteral("自诊断"));
  // No close box: minimise and maximise only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  resize(690, 456);
  setStyleSheet(QStringLiteral("QStackedWidget#PageCtrl > QWidget { background: white; }"));

  auto* layout = new QVBoxLayout(this);
  PageCtrl = new QStackedWidget(this);
  PageCtrl->setObjectName(QStringLiteral("PageCtrl"));
  PageCtrl->addWidget(BuildPage0());
  PageCtrl->addWidget(BuildPage1());
  PageCtrl->addWidget(BuildPage2());
  PageCtrl->addWidget(BuildPage3());
  PageCtrl->addWidget(BuildPage4());
  layout->addWidget(PageCtrl, 1);

  auto* bottom = new QHBoxLayout;
  btnQuit = new QPushButton(QStringLiteral("退出"), this);
  btnQuit->setObjectName(QStringLiteral("btnQuit"));
  btnBack = new QPushButton(QStringLiteral("< 上一步(&B)"), this);
  btnBack->setObjectName(QStringLiteral("btnBack"));
  btnNext = new QPushButton(QStringLiteral("下一步(&N) >"), this);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  btnNext->setDefault(true);
  btnFinish = new QPushButton(QStringLiteral("完成"), this);
  btnFinish->setObjectName(QStringLiteral("btnFinish"));
  btnStopTests = new QPushButton(QStringLiteral("停止测试"), this);
  btnStopTests->setObjectName(QStringLiteral("btnStopTests"));
  btnStopTests->setAutoDefault(false);
  btnStopTests->hide();
  bottom->addWidget(btnQuit);
  bottom->addWidget(btnStopTests);
  bottom->addStretch(1);
  bottom->addWidget(btnBack);
  bottom->addWidget(btnNext);
  bottom->addWidget(btnFinish);
  layout->addLayout(bottom);
  connect(btnQuit, &QPushButton::clicked, this, [this] { btnQuitClick(); });
  connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(btnFinish, &QPushButton::clicked, this, [this] { btnFinishClick(); });
  connect(btnStopTests, &QPushButton::clicked, this, [this] { btnStopTestsClick(); });

  tmrChecking = new QTimer(this);
  tmrChecking->setObjectName(QStringLiteral("tmrChecking"));
  tmrChecking->setInterval(int(std::max<int64_t>(1, Clock::ToRealMs(10))));
  connect(tmrChecking, &QTimer::timeout, this, [this] { tmrCheckingTimer(); });

  PageCtrl->setCurrentIndex(0);
  CheckPageCtrl->setCurrentIndex(0);
}

TSelfForm::~TSelfForm() {
  if (!closed_ && isVisible()) measurement_.KeepAlivePaused = 0;
}

// ---- Pages ----

QWidget* TSelfForm::BuildPage0() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->addWidget(Heading(page, QStringLiteral("自诊断测试向导")), 0, 0, 1, 2);
  const std::pair<QLabel**, std::pair<const char*, QString>> rows[] = {
      {&lbInstName, {"lbInstName", QStringLiteral("仪器型号   ：")}},
      {&lbMainSn, {"lbMainSn", QStringLiteral("仪器序列号：")}},
      {&lbProdData, {"lbProdData", QStringLiteral("生产日期   ：")}},
      {&lbProducer, {"lbProducer", QStringLiteral("生产商      ：")}},
      {&lbMainVer, {"lbMainVer", QStringLiteral("主板版本号：")}},
  };
  int row = 1;
  for (const auto& [slot, text] : rows) {
    grid->addWidget(new QLabel(text.second, page), row, 0);
    *slot = Pane(page, text.first);
    grid->addWidget(*slot, row, 1);
    ++row;
  }
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
  return page;
}

QWidget* TSelfForm::BuildPage1() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->addWidget(Heading(page, QStringLiteral("仪器信息汇总")));
  StatusScrollBox = new QScrollArea(page);
  StatusScrollBox->setObjectName(QStringLiteral("StatusScrollBox"));
  StatusScrollBox->setWidgetResizable(true);
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  int row = 0;
  grid->addWidget(Heading(box, QStringLiteral("1.仪器配置：")), row++, 0, 1, 6);
  lbInstNameState = Pane(box, "lbInstNameState");
  lbAutoSamplerState = Pane(box, "lbAutoSamplerState");
  lbAutoSAState = Pane(box, "lbAutoSAState");
  grid->addWidget(new QLabel(QStringLiteral("主机："), box), row, 0);
  grid->addWidget(lbInstNameState, row++, 1, 1, 5);
  grid->addWidget(new QLabel(QStringLiteral("进样器："), box), row, 0);
  grid->addWidget(lbAutoSamplerState, row++, 1, 1, 5);
  grid->addWidget(new QLabel(QStringLiteral("形态附件："), box), row, 0);
  grid->addWidget(lbAutoSAState, row++, 1, 1, 5);
  grid->addWidget(Heading(box, QStringLiteral("2.仪器状态：")), row++, 0, 1, 6);
  lbArState = Pane(box, "lbArState");
  lbLampState = Pane(box, "lbLampState");
  grid->addWidget(new QLabel(QStringLiteral("气源："), box), row, 0);
  grid->addWidget(lbArState, row++, 1, 1, 5);
  grid->addWidget(new QLabel(QStringLiteral("元素灯："), box), row, 0);
  grid->addWidget(lbLampState, row++, 1, 1, 5);
  grid->addWidget(new QLabel(QStringLiteral("通信检测："), box), row++, 0, 1, 6);
  const char* boards[6] = {"-->  系统主板", "-->  流路控制板", "-->  元素灯控制板",
                           "-->  电机驱动板", "-->  进样器附件", "-->  形态附件"};
  for (int i = 0; i < 6; ++i) {
    const int column = i < 3 ? 0 : 3;
    const int r = row + i % 3;
    grid->addWidget(new QLabel(QStringLiteral("计算机  <--"), box), r, column);
    lbConect[i] = Pane(box, QStringLiteral("lbConect%1").arg(i + 1).toLatin1().constData());
    grid->addWidget(lbConect[i], r, column + 1);
    grid->addWidget(new QLabel(QString::fromUtf8(boards[i]), box), r, column + 2);
  }
  row += 3;
  SuggestionHeading = Heading(box, QStringLiteral("3.处理建议："));
  grid->addWidget(SuggestionHeading, row++, 0, 1, 6);
  moSug = new QPlainTextEdit(box);
  moSug->setObjectName(QStringLiteral("moSug"));
  moSug->setReadOnly(true);
  moSug->setMinimumHeight(260);
  grid->addWidget(moSug, row++, 0, 1, 6);
  ProgressInfo1 = HiddenBar(box, "ProgressInfo1");
  StatusScrollBox->setWidget(box);
  outer->addWidget(StatusScrollBox, 1);
  return page;
}

QWidget* TSelfForm::BuildPage2() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Heading(page, QStringLiteral("功能模块诊断")));
  auto* note = new QLabel(QStringLiteral("注意：此程序执行为自动化模式，执行期间不能退出，请耐心等待执行完成。"), page);
  note->setWordWrap(true);
  layout->addWidget(note);
  layout->addWidget(new QLabel(QStringLiteral("选择诊断项目"), page));
  ChoseCheckingItems = new QListWidget(page);
  ChoseCheckingItems->setObjectName(QStringLiteral("ChoseCheckingItems"));
  for (const char* text : {"检测 [电源系统]............（耗时约1分钟）", "检测 [光源系统]............（耗时约2分钟）",
                           "检测 [原子化器]............（耗时约1小时）", "检测 [光学系统]............（耗时约2分钟）",
                           "检测 [信号处理系统]....（耗时约1分钟）", "检测 [气路系统]............（耗时约2分钟）"}) {
    auto* item = new QListWidgetItem(QString::fromUtf8(text), ChoseCheckingItems);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  layout->addWidget(ChoseCheckingItems, 1);
  return page;
}

QWidget* TSelfForm::BuildPage3() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  top->addWidget(Heading(page, QStringLiteral("功能模块诊断进行中，请等待...")), 1);
  lbBack = new QPushButton(QStringLiteral("<"), page);
  lbBack->setObjectName(QStringLiteral("lbBack"));
  lblNext = new QPushButton(QStringLiteral(">"), page);
  lblNext->setObjectName(QStringLiteral("lblNext"));
  for (QPushButton* link : {lbBack, lblNext}) {
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setAutoDefault(false);
    top->addWidget(link);
  }
  connect(lbBack, &QPushButton::clicked, this, [this] { lbBackClick(); });
  connect(lblNext, &QPushButton::clicked, this, [this] { lblNextClick(); });
  layout->addLayout(top);
  CheckPageCtrl = new QStackedWidget(page);
  CheckPageCtrl->setObjectName(QStringLiteral("CheckPageCtrl"));
  CheckPageCtrl->addWidget(BuildPowerPage());
  CheckPageCtrl->addWidget(BuildLampPage());
  CheckPageCtrl->addWidget(BuildAtomizerPage());
  CheckPageCtrl->addWidget(BuildOpticsPage());
  CheckPageCtrl->addWidget(BuildSignalPage());
  CheckPageCtrl->addWidget(BuildGasPage());
  layout->addWidget(CheckPageCtrl, 1);
  return page;
}

QWidget* TSelfForm::BuildPowerPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("电源"));
  auto* scroll = new QScrollArea(page);
  scroll->setWidgetResizable(true);
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(Heading(box, QStringLiteral("电源系统检测")));
  PowerChart1 = LineChart(box, layout, "PowerChart1",
                          {{&A5v, "A5v"}, {&A12v, "A12v"}, {&A12neg, "A12neg"}, {&D5v, "D5v"}, {&D12v, "D12v"}},
                          0, 29, -15, 15, QStringLiteral("时间（s）"), QStringLiteral("电压（V）"), true);
  PowerChart2 = LineChart(box, layout, "PowerChart2", {{&D400v, "D400v"}}, 0, 29, -5, 600,
                          QStringLiteral("时间（s）"), QStringLiteral("电压（V）"), false);
  scroll->setWidget(box);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  return page;
}

QWidget* TSelfForm::BuildLampPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("光源"));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Heading(page, QStringLiteral("光源系统检测")));
  layout->addWidget(new QLabel(QStringLiteral("1. 元素灯详细信息汇总"), page));
  ProgressLamp1 = new QProgressBar(page);
  ProgressLamp1->setObjectName(QStringLiteral("ProgressLamp1"));
  ProgressLamp1->setRange(0, 100);
  ProgressLamp1->setValue(0);
  layout->addWidget(ProgressLamp1);
  layout->addWidget(new QLabel(QStringLiteral("2. 灯电流稳定性测试"), page));
  lvLamp1 = new QTableWidget(5, 4, page);
  lvLamp1->setObjectName(QStringLiteral("lvLamp1"));
  lvLamp1->setHorizontalHeaderLabels(
      {QStringLiteral("设定值"), QStringLiteral("通道A"), QStringLiteral("通道B"), QStringLiteral("通道C")});
  lvLamp1->verticalHeader()->hide();
  lvLamp1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int k = 0; k < 5; ++k) {
    lvLamp1->setItem(k, 0, new QTableWidgetItem(QStringLiteral("%1mA").arg(20 + 10 * k)));
    for (int c = 1; c < 4; ++c) lvLamp1->setItem(k, c, new QTableWidgetItem(QStringLiteral("?")));
  }
  layout->addWidget(lvLamp1, 1);
  auto* change = new QHBoxLayout;
  change->addWidget(new QLabel(QStringLiteral("3. 换灯切换测试"), page));
  strLampChangeState = Pane(page, "strLampChangeState");
  change->addWidget(strLampChangeState, 1);
  layout->addLayout(change);
  return page;
}

QWidget* TSelfForm::BuildAtomizerPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("原子化器"));
  Ck3ScrollBox = new QScrollArea(page);
  Ck3ScrollBox->setObjectName(QStringLiteral("Ck3ScrollBox"));
  Ck3ScrollBox->setWidgetResizable(true);
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(Heading(box, QStringLiteral("原子化器系统检测")));
  layout->addWidget(new QLabel(QStringLiteral("1. 炉温控温检测（约2分钟）"), box));
  auto* heat = new QGridLayout;
  heat->addWidget(new QLabel(QStringLiteral("升温检测（关温控）："), box), 0, 0);
  strHeatState1 = Pane(box, "strHeatState1");
  heat->addWidget(strHeatState1, 0, 1);
  heat->addWidget(new QLabel(QStringLiteral("升温检测（开温控）："), box), 1, 0);
  strHeatState2 = Pane(box, "strHeatState2");
  heat->addWidget(strHeatState2, 1, 1);
  heat->setColumnStretch(1, 1);
  layout->addLayout(heat);
  layout->addWidget(new QLabel(QStringLiteral("2. 炉温控制检测（约1小时）"), box));
  layout->addWidget(new QLabel(QStringLiteral("100℃控温曲线："), box));
  TempChart1 = LineChart(box, layout, "TempChart1", {{&Series1, "Series1"}}, 0, 1800, 0, 150,
                         QStringLiteral("时间（s）"), QStringLiteral("温度（℃）"), false);
  layout->addWidget(new QLabel(QStringLiteral("200℃控温曲线："), box));
  TempChart2 = LineChart(box, layout, "TempChart2", {{&LineSeries1, "LineSeries1"}}, 0, 1800, 0, 250,
                         QStringLiteral("时间（s）"), QStringLiteral("温度（℃）"), false);
  MotorHeading = new QLabel(QStringLiteral("3. 炉高电机诊断（约5分钟）"), box);
  layout->addWidget(MotorHeading);
  auto* motor = new QHBoxLayout;
  motor->addWidget(new QLabel(QStringLiteral("初始化炉高："), box));
  strFurnaceState = Pane(box, "strFurnaceState");
  motor->addWidget(strFurnaceState, 1);
  layout->addLayout(motor);
  ProgressTemp1 = HiddenBar(box, "ProgressTemp1");
  Ck3ScrollBox->setWidget(box);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(Ck3ScrollBox);
  return page;
}

QWidget* TSelfForm::BuildOpticsPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("光学"));
  auto* grid = new QGridLayout(page);
  int row = 0;
  grid->addWidget(Heading(page, QStringLiteral("光学系统检测")), row++, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("1. 设定灯电流和负高压"), page), row, 0);
  strSettingState = Pane(page, "strSettingState");
  grid->addWidget(strSettingState, row++, 1);
  grid->addWidget(new QLabel(QStringLiteral("2. 背景光初始化"), page), row++, 0, 1, 2);
  const std::pair<QLabel**, std::pair<const char*, const char*>> background[4] = {
      {&lbLightInitState, {"lbLightInitState", "初始化光路："}},
      {&lbMotorAInitState, {"lbMotorAInitState", "通道A初始化："}},
      {&lbMotorBInitState, {"lbMotorBInitState", "通道B初始化："}},
      {&lbMotorCInitState, {"lbMotorCInitState", "通道C初始化："}}};
  for (const auto& [slot, names] : background) {
    grid->addWidget(new QLabel(QString::fromUtf8(names.second), page), row, 0);
    *slot = Pane(page, names.first);
    grid->addWidget(*slot, row++, 1);
  }
  grid->addWidget(new QLabel(QStringLiteral("3. 光学系统功能诊断"), page), row, 0);
  lbLightState = Pane(page, "lbLightState");
  grid->addWidget(lbLightState, row++, 1);
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
  return page;
}

QWidget* TSelfForm::BuildSignalPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("信号"));
  LightScrollBox = new QScrollArea(page);
  LightScrollBox->setObjectName(QStringLiteral("LightScrollBox"));
  LightScrollBox->setWidgetResizable(true);
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(Heading(box, QStringLiteral("信号处理系统检测")));
  layout->addWidget(new QLabel(QStringLiteral("1. 负高压诊断"), box));
  SingalChart1 = LineChart(box, layout, "SingalChart1", {{&IF1, "IF1"}}, 240, 320, 200, 400,
                           QStringLiteral("设定值（V）"), QStringLiteral("测量值（V）"), false);
  DacAdcHeading = new QLabel(QStringLiteral("2. DAC/ADC互检"), box);
  layout->addWidget(DacAdcHeading);
  auto* dac = new QHBoxLayout;
  dac->addWidget(new QLabel(QStringLiteral("DAC/ADC工作状态："), box));
  lbDacAdcState = Pane(box, "lbDacAdcState");
  dac->addWidget(lbDacAdcState, 1);
  layout->addLayout(dac);
  layout->addWidget(new QLabel(QStringLiteral("3. 处理系统诊断"), box));
  auto* settings = new QHBoxLayout;
  settings->addWidget(new QLabel(QStringLiteral("测量参数初始化："), box));
  lbSetState = Pane(box, "lbSetState");
  settings->addWidget(lbSetState, 1);
  layout->addLayout(settings);
  // The furnace height runs from right to left.
  SingalChart2 = LineChart(box, layout, "SingalChart2", {{&IF_A, "IF_A"}, {&IF_B, "IF_B"}, {&IF_C, "IF_C"}}, 0, 8,
                           0, 1, QStringLiteral("炉高（mm）"), QStringLiteral("荧光值"), true, true);
  LightScrollBox->setWidget(box);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(LightScrollBox);
  return page;
}

QWidget* TSelfForm::BuildGasPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("气路"));
  auto* scroll = new QScrollArea(page);
  scroll->setWidgetResizable(true);
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  int row = 0;
  grid->addWidget(Heading(box, QStringLiteral("气路系统检测")), row++, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("1. 检测前提条件"), box), row++, 0, 1, 4);
  const std::pair<QLabel**, std::pair<const char*, const char*>> conditions[3] = {
      {&lbArValue, {"lbArValue", "气压数值："}},
      {&lbLiquidState, {"lbLiquidState", "液位状态："}},
      {&lbMotorSpeed, {"lbMotorSpeed", "磁力搅拌转速："}}};
  for (const auto& [slot, names] : conditions) {
    grid->addWidget(new QLabel(QString::fromUtf8(names.second), box), row, 0);
    *slot = Pane(box, names.first);
    grid->addWidget(*slot, row++, 1, 1, 3);
  }
  QLabel** first[4] = {&lbTest1, &lbTest2, &lbTest3, &lbTest4};
  QLabel** second[4] = {&lbTest11, &lbTest22, &lbTest33, &lbTest44};
  QLabel** verdict[4] = {&lbTest111, &lbTest222, &lbTest333, &lbTest444};
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(QStringLiteral("%1. 测试%2").arg(i + 2).arg(i + 1), box), row, 0);
    const QByteArray n1 = "lbTest" + QByteArray(1, char('1' + i));
    *first[i] = Pane(box, n1.constData());
    *second[i] = Pane(box, (n1 + char('1' + i)).constData());
    grid->addWidget(*first[i], row, 1);
    grid->addWidget(*second[i], row, 2);
    auto* result = new QHBoxLayout;
    result->addWidget(new QLabel(QStringLiteral("结果："), box));
    *verdict[i] = Pane(box, (n1 + char('1' + i) + char('1' + i)).constData());
    result->addWidget(*verdict[i], 1);
    grid->addLayout(result, row++, 3);
  }
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(3, 1);
  AirProgress1 = HiddenBar(box, "AirProgress1");
  scroll->setWidget(box);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  return page;
}

QWidget* TSelfForm::BuildPage4() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Heading(page, QStringLiteral("诊断结果汇总")));
  mmo = new QPlainTextEdit(page);
  mmo->setObjectName(QStringLiteral("mmo"));
  // The report's framed lines and columns line up only in a fixed-pitch
  // face: Liberation Mono, else the system's.
  QFont fixed(QStringLiteral("Liberation Mono"));
  fixed.setStyleHint(QFont::Monospace);
  fixed.setFixedPitch(true);
  if (!QFontInfo(fixed).fixedPitch()) fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mmo->setFont(fixed);
  mmo->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(mmo, 1);
  return page;
}

// ---- Page flow ----

void TSelfForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  UpdateButtons();
  tmrChecking->start();
  measurement_.KeepAlivePaused = 1;
}

void TSelfForm::UpdateButtons() {
  const int page = PageCtrl->currentIndex();
  btnBack->setEnabled(true);
  btnNext->setEnabled(true);
  btnFinish->setEnabled(false);
  if (page == 0) btnBack->setEnabled(false);
  btnQuit->setEnabled(page <= 1);
  if (page == PageCount - 1) {
    btnNext->setEnabled(false);
    btnFinish->setEnabled(true);
  }
}

void TSelfForm::GoToPage(int page) {
  if (page < 0 || page >= PageCount || page == PageCtrl->currentIndex()) return;
  PageCtrl->setCurrentIndex(page);
  PageCtrlPageChanged();
  UpdateButtons();
}

void TSelfForm::btnNextClick() { GoToPage(PageCtrl->currentIndex() + 1); }
void TSelfForm::btnBackClick() { GoToPage(PageCtrl->currentIndex() - 1); }

void TSelfForm::lblNextClick() {
  const int next = CheckPageCtrl->currentIndex() + 1;
  if (next < CheckPageCtrl->count()) CheckPageCtrl->setCurrentIndex(next);
}

void TSelfForm::lbBackClick() {
  const int back = CheckPageCtrl->currentIndex() - 1;
  if (back >= 0) CheckPageCtrl->setCurrentIndex(back);
}

void TSelfForm::PageCtrlPageChanged() {
  switch (PageCtrl->currentIndex()) {
    case 1:
      if (!StatusDone) tmrChecking->start();
      break;
    case 2:
      for (int i = 0; i < ChoseCheckingItems->count(); ++i) ChoseCheckingItems->item(i)->setCheckState(Qt::Checked);
      break;
    case 3:
      if (!TestsDone) tmrChecking->start();
      break;
    case 4:
      BuildReport();
      break;
    default:
      break;
  }
}

void TSelfForm::tmrCheckingTimer() {
  tmrChecking->stop();
  // Next pressed while page 0 reads lands here inside that work's pumped
  // wait; the link would refuse this page's exchanges then.
  if (busy_ > 0) {
    workDue_ = true;
    return;
  }
  ++busy_;
  switch (PageCtrl->currentIndex()) {
    case 0:
      ReadBasicInformation();
      break;
    case 1:
      RunStatusChecks();
      break;
    case 3: {
      const bool next = btnNext->isEnabled(), back = btnBack->isEnabled();
      btnNext->setEnabled(false);
      btnBack->setEnabled(false);
      stopTests_ = false;
      btnStopTests->setEnabled(true);
      btnStopTests->show();
      RunModuleTests();
      btnStopTests->hide();
      btnNext->setEnabled(next);
      btnBack->setEnabled(back);
      TestsDone = true;
      break;
    }
    default:
      break;
  }
  --busy_;
  // Quit was pressed while the sequence ran: close now that it returned.
  if (closePending_ && busy_ == 0) {
    CloseNow(QDialog::Rejected);
    return;
  }
  if (workDue_) {
    workDue_ = false;
    const int page = PageCtrl->currentIndex();
    if ((page == 1 && !StatusDone) || (page == 3 && !TestsDone)) tmrChecking->start();
  }
}

void TSelfForm::btnQuitClick() {
  if (!btnQuit->isEnabled()) return;
  if (busy_ > 0) {
    closePending_ = true;
    return;
  }
  CloseNow(QDialog::Rejected);
}

void TSelfForm::btnStopTestsClick() {
  stopTests_ = true;
  btnStopTests->setEnabled(false);
  // Ends a wait that looks for Esc at once.
  LatchAbortKey();
}

bool TSelfForm::StoppableDelay(int64_t ms) {
  for (int64_t left = ms; left > 0 && !stopTests_; left -= 1000) Clock::Delay(std::min<int64_t>(left, 1000));
  return !stopTests_;
}

void TSelfForm::btnFinishClick() {
  if (!btnFinish->isEnabled()) return;
  if (SaveReport()) CloseNow(QDialog::Accepted);
}

void TSelfForm::CloseNow(int result) {
  closePending_ = false;
  done(result);
}

void TSelfForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Ends a wait that looks for Esc; never closes the wizard.
    LatchAbortKey();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TSelfForm::reject() {}

void TSelfForm::done(int result) {
  if (busy_ > 0) {
    closePending_ = true;
    return;
  }
  closed_ = true;
  QDialog::done(result);
  measurement_.KeepAlivePaused = 0;
}

// ---- Progress bars over panes ----

void TSelfForm::CoverPane(QProgressBar* bar, QLabel* pane, int value) {
  if (bar->parentWidget() != pane->parentWidget()) bar->setParent(pane->parentWidget());
  bar->setGeometry(pane->geometry());
  bar->setValue(value);
  pane->hide();
  bar->show();
  bar->raise();
}

void TSelfForm::UncoverPane(QProgressBar* bar, QLabel* pane) {
  pane->show();
  bar->hide();
}
