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
#include "link/Instrument.h"
#include "service/SelfCheckLightSourceTest.h"
#include "service/SelfCheckModuleTests.h"
#include "service/SelfCheckStatus.h"
#include "widgets/ChartLibrary.h"

namespace {

// The "?" stands until a check writes its result. Keeping the size while hidden stops the rows
// around it from shifting when the pane gives way to a bar and comes back.
QLabel* Pane(QWidget* parent, const char* name, const QString& text = QStringLiteral("?")) {
  auto* pane = new QLabel(text, parent);
  pane->setObjectName(QString::fromLatin1(name));
  QSizePolicy policy = pane->sizePolicy();
  policy.setRetainSizeWhenHidden(true);  // a progress bar takes its place meanwhile
  pane->setSizePolicy(policy);
  return pane;
}

// Copies the label's own font and changes just the weight, so the heading keeps the family and
// size of its surroundings.
QLabel* Heading(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// The bar gets a parent but no layout, so it takes no room in the page's grid; code that shows it
// has to place it first.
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
  // Fills one ChartSpec and lets ChartLibrary build the chart. The caller passes the addresses of
  // its series pointers, and these are filled in after the chart exists, so the pointers must not
  // be used before this function returns.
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
  // Gives the chart a floor of 220 pixels, so a page with several charts scrolls instead of
  // squeezing them flat.
  spec.viewMinimumHeight = 220;
  const ChartParts parts = ChartLibrary::MakeChart(spec, parent);
  int i = 0;
  // Matches by position: the n-th series built goes to the n-th pointer passed. The specs above
  // were appended in the same order, and the two loops must stay in step.
  for (const auto& [slot, seriesName] : series) *slot = parts.series.value(i++);
  if (parts.viewWidget) layout->addWidget(parts.viewWidget);
  return parts.chart;
}

}  // namespace

// Builds the five pages, the button row and the timer, but starts no work; that begins when the
// window is shown. context_ bundles the instrument, method, measurement, record and this form, and
// is what the check classes receive, so they all work on the same record and the same stop
// request.
TSelfForm::TSelfForm(Instrument& instrument, Method& method, Measurement& measurement, QWidget* owner)
    : QDialog(owner),
      measurement_(measurement),
      context_{instrument, method, measurement, record_, *this},
      linkHeld_(instrument.Operations()) {
  setObjectName(QStringLiteral("SelfForm"));
  setWindowTitle(QStringLiteral("自诊断"));
  // No close box: minimise and maximise only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  resize(690, 456);
  // The rule finds the stack by the object name set below and colours its direct child pages, so
  // renaming PageCtrl would lose the white background.
  setStyleSheet(QStringLiteral("QStackedWidget#PageCtrl > QWidget { background: white; }"));

  auto* layout = new QVBoxLayout(this);
  w_.PageCtrl = new QStackedWidget(this);
  w_.PageCtrl->setObjectName(QStringLiteral("PageCtrl"));
  // The order of these calls fixes the page numbers used throughout: 0 basic information, 1
  // status, 2 choice of tests, 3 running tests, 4 report. Inserting a page means changing the
  // switches in PageCtrlPageChanged and tmrCheckingTimer and the tests in UpdateButtons and
  // GoToPage.
  w_.PageCtrl->addWidget(BuildPage0());
  w_.PageCtrl->addWidget(BuildPage1());
  w_.PageCtrl->addWidget(BuildPage2());
  w_.PageCtrl->addWidget(BuildPage3());
  w_.PageCtrl->addWidget(BuildPage4());
  layout->addWidget(w_.PageCtrl, 1);

  auto* bottom = new QHBoxLayout;
  w_.btnQuit = new QPushButton(QStringLiteral("退出"), this);
  w_.btnQuit->setObjectName(QStringLiteral("btnQuit"));
  w_.btnBack = new QPushButton(QStringLiteral("< 上一步(&B)"), this);
  w_.btnBack->setObjectName(QStringLiteral("btnBack"));
  w_.btnNext = new QPushButton(QStringLiteral("下一步(&N) >"), this);
  w_.btnNext->setObjectName(QStringLiteral("btnNext"));
  // Enter presses Next when no other button has taken the default role.
  w_.btnNext->setDefault(true);
  w_.btnFinish = new QPushButton(QStringLiteral("完成"), this);
  w_.btnFinish->setObjectName(QStringLiteral("btnFinish"));
  w_.btnStopTests = new QPushButton(QStringLiteral("停止测试"), this);
  w_.btnStopTests->setObjectName(QStringLiteral("btnStopTests"));
  // Without this, Enter could press Stop by accident while the button has the focus during a run.
  w_.btnStopTests->setAutoDefault(false);
  // Shown by tmrCheckingTimer just for the time the module tests run.
  w_.btnStopTests->hide();
  bottom->addWidget(w_.btnQuit);
  bottom->addWidget(w_.btnStopTests);
  bottom->addStretch(1);
  bottom->addWidget(w_.btnBack);
  bottom->addWidget(w_.btnNext);
  bottom->addWidget(w_.btnFinish);
  layout->addLayout(bottom);
  connect(w_.btnQuit, &QPushButton::clicked, this, [this] { btnQuitClick(); });
  connect(w_.btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
  connect(w_.btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(w_.btnFinish, &QPushButton::clicked, this, [this] { btnFinishClick(); });
  connect(w_.btnStopTests, &QPushButton::clicked, this, [this] { btnStopTestsClick(); });

  w_.tmrChecking = new QTimer(this);
  w_.tmrChecking->setObjectName(QStringLiteral("tmrChecking"));
  // The 10 ms pass through the program's clock, which may scale them. The floor of 1 matters when
  // the result rounds down to 0, since a zero interval makes a QTimer fire on every pass of the
  // event loop.
  w_.tmrChecking->setInterval(int(std::max<int64_t>(1, Clock::ToRealMs(10))));
  connect(w_.tmrChecking, &QTimer::timeout, this, [this] { tmrCheckingTimer(); });

  w_.PageCtrl->setCurrentIndex(0);
  w_.CheckPageCtrl->setCurrentIndex(0);
  MapViewParts();
}

// Covers a form destroyed while still on screen, without done() having run. After done() the flag
// closed_ is set and the keep-alive has already been released, so nothing is written a second
// time.
TSelfForm::~TSelfForm() {
  if (!closed_ && isVisible()) measurement_.KeepAlivePaused = 0;
}

// ---- Pages ----

QWidget* TSelfForm::BuildPage0() {
  // Two columns, caption and value. The panes made here are filled later by ReadBasicInformation,
  // which the timer starts on page 0.
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  grid->addWidget(Heading(page, QStringLiteral("自诊断测试向导")), 0, 0, 1, 2);
  // Each entry ties the member pointer to fill to its object name and its caption, so a further
  // line needs one more entry and no layout code.
  const std::pair<QLabel**, std::pair<const char*, QString>> rows[] = {
      {&w_.lbInstName, {"lbInstName", QStringLiteral("仪器型号   ：")}},
      {&w_.lbMainSn, {"lbMainSn", QStringLiteral("仪器序列号：")}},
      {&w_.lbProdData, {"lbProdData", QStringLiteral("生产日期   ：")}},
      {&w_.lbProducer, {"lbProducer", QStringLiteral("生产商      ：")}},
      {&w_.lbMainVer, {"lbMainVer", QStringLiteral("主板版本号：")}},
  };
  int row = 1;
  for (const auto& [slot, text] : rows) {
    grid->addWidget(new QLabel(text.second, page), row, 0);
    *slot = Pane(page, text.first);
    grid->addWidget(*slot, row, 1);
    ++row;
  }
  // The empty row below the last entry takes the spare height and keeps the lines together at the
  // top.
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
  return page;
}

// Builds the status page as one six-column grid inside a scroll area. A caption uses row and its
// value uses row++, so the two share a line and the counter moves on after the value.
QWidget* TSelfForm::BuildPage1() {
  auto* page = new QWidget;
  auto* outer = new QVBoxLayout(page);
  outer->addWidget(Heading(page, QStringLiteral("仪器信息汇总")));
  w_.StatusScrollBox = new QScrollArea(page);
  w_.StatusScrollBox->setObjectName(QStringLiteral("StatusScrollBox"));
  w_.StatusScrollBox->setWidgetResizable(true);
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  int row = 0;
  grid->addWidget(Heading(box, QStringLiteral("1.仪器配置：")), row++, 0, 1, 6);
  w_.lbInstNameState = Pane(box, "lbInstNameState");
  w_.lbAutoSamplerState = Pane(box, "lbAutoSamplerState");
  w_.lbAutoSAState = Pane(box, "lbAutoSAState");
  grid->addWidget(new QLabel(QStringLiteral("主机："), box), row, 0);
  grid->addWidget(w_.lbInstNameState, row++, 1, 1, 5);
  grid->addWidget(new QLabel(QStringLiteral("进样器："), box), row, 0);
  grid->addWidget(w_.lbAutoSamplerState, row++, 1, 1, 5);
  grid->addWidget(new QLabel(QStringLiteral("形态附件："), box), row, 0);
  grid->addWidget(w_.lbAutoSAState, row++, 1, 1, 5);
  grid->addWidget(Heading(box, QStringLiteral("2.仪器状态：")), row++, 0, 1, 6);
  w_.lbArState = Pane(box, "lbArState");
  w_.lbLampState = Pane(box, "lbLampState");
  grid->addWidget(new QLabel(QStringLiteral("气源："), box), row, 0);
  grid->addWidget(w_.lbArState, row++, 1, 1, 5);
  grid->addWidget(new QLabel(QStringLiteral("元素灯："), box), row, 0);
  grid->addWidget(w_.lbLampState, row++, 1, 1, 5);
  grid->addWidget(new QLabel(QStringLiteral("通信检测："), box), row++, 0, 1, 6);
  const char* boards[6] = {"-->  系统主板", "-->  流路控制板", "-->  元素灯控制板",
                           "-->  电机驱动板", "-->  进样器附件", "-->  形态附件"};
  for (int i = 0; i < 6; ++i) {
    // Splits the six boards into two blocks of three: 0 to 2 in columns 0-2, 3 to 5 in columns
    // 3-5. Board 4, for example, lands in column 3 on the second line, since 4 % 3 is 1.
    const int column = i < 3 ? 0 : 3;
    const int r = row + i % 3;
    grid->addWidget(new QLabel(QStringLiteral("计算机  <--"), box), r, column);
    // The array counts from 0 but the object names from 1, so lbConect[0] is named "lbConect1".
    w_.lbConect[i] = Pane(box, QStringLiteral("lbConect%1").arg(i + 1).toLatin1().constData());
    grid->addWidget(w_.lbConect[i], r, column + 1);
    grid->addWidget(new QLabel(QString::fromUtf8(boards[i]), box), r, column + 2);
  }
  // Steps over the three lines of the board block, which were placed relative to row without
  // advancing it.
  row += 3;
  w_.SuggestionHeading = Heading(box, QStringLiteral("3.处理建议："));
  grid->addWidget(w_.SuggestionHeading, row++, 0, 1, 6);
  w_.moSug = new QPlainTextEdit(box);
  w_.moSug->setObjectName(QStringLiteral("moSug"));
  w_.moSug->setReadOnly(true);
  // The fixed minimum makes the page taller than a small window, so the outer area scrolls and the
  // advice keeps a readable height.
  w_.moSug->setMinimumHeight(260);
  grid->addWidget(w_.moSug, row++, 0, 1, 6);
  w_.ProgressInfo1 = HiddenBar(box, "ProgressInfo1");
  // Done after the box has its layout and contents. The scroll area then owns the box.
  w_.StatusScrollBox->setWidget(box);
  outer->addWidget(w_.StatusScrollBox, 1);
  return page;
}

// Builds the checklist of module tests. The items stand in the same order as the result pages in
// CheckPageCtrl: power, light source, atomizer, optics, signal, gas. Keep the two orders alike
// when adding a test.
QWidget* TSelfForm::BuildPage2() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Heading(page, QStringLiteral("功能模块诊断")));
  auto* note = new QLabel(QStringLiteral("注意：此程序执行为自动化模式，执行期间不能退出，请耐心等待执行完成。"), page);
  note->setWordWrap(true);
  layout->addWidget(note);
  layout->addWidget(new QLabel(QStringLiteral("选择诊断项目"), page));
  w_.ChoseCheckingItems = new QListWidget(page);
  w_.ChoseCheckingItems->setObjectName(QStringLiteral("ChoseCheckingItems"));
  for (const char* text : {"检测 [电源系统]............（耗时约1分钟）", "检测 [光源系统]............（耗时约2分钟）",
                           "检测 [原子化器]............（耗时约1小时）", "检测 [光学系统]............（耗时约2分钟）",
                           "检测 [信号处理系统]....（耗时约1分钟）", "检测 [气路系统]............（耗时约2分钟）"}) {
    auto* item = new QListWidgetItem(QString::fromUtf8(text), w_.ChoseCheckingItems);
    // Leaving out the selectable flag means a click ticks an item without also highlighting it.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // An item shows a check box just when a check state has been set. The ticks themselves come
    // from PageCtrlPageChanged on entry to the page.
    item->setCheckState(Qt::Unchecked);
  }
  layout->addWidget(w_.ChoseCheckingItems, 1);
  return page;
}

// Holds a second stack inside the wizard's page, one sheet per module test. The "<" and ">"
// buttons move through that inner stack and leave the wizard's own page alone.
QWidget* TSelfForm::BuildPage3() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  w_.TestsHeading = Heading(page, QStringLiteral("功能模块诊断进行中，请等待..."));
  w_.TestsHeading->setObjectName(QStringLiteral("TestsHeading"));
  top->addWidget(w_.TestsHeading, 1);
  w_.lbBack = new QPushButton(QStringLiteral("<"), page);
  w_.lbBack->setObjectName(QStringLiteral("lbBack"));
  w_.lblNext = new QPushButton(QStringLiteral(">"), page);
  w_.lblNext->setObjectName(QStringLiteral("lblNext"));
  for (QPushButton* link : {w_.lbBack, w_.lblNext}) {
    // Flat buttons with a hand cursor look like links, and without auto-default they do not answer
    // Enter.
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setAutoDefault(false);
    top->addWidget(link);
  }
  connect(w_.lbBack, &QPushButton::clicked, this, [this] { lbBackClick(); });
  connect(w_.lblNext, &QPushButton::clicked, this, [this] { lblNextClick(); });
  layout->addLayout(top);
  w_.CheckPageCtrl = new QStackedWidget(page);
  w_.CheckPageCtrl->setObjectName(QStringLiteral("CheckPageCtrl"));
  // The sheet numbers follow this order, from 0 for power to 5 for gas.
  w_.CheckPageCtrl->addWidget(BuildPowerPage());
  w_.CheckPageCtrl->addWidget(BuildLampPage());
  w_.CheckPageCtrl->addWidget(BuildAtomizerPage());
  w_.CheckPageCtrl->addWidget(BuildOpticsPage());
  w_.CheckPageCtrl->addWidget(BuildSignalPage());
  w_.CheckPageCtrl->addWidget(BuildGasPage());
  layout->addWidget(w_.CheckPageCtrl, 1);
  return page;
}

// Puts the low voltages in one chart and D400v in another. On an axis reaching 600 V, lines
// between -15 and 15 V would look almost flat.
QWidget* TSelfForm::BuildPowerPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("电源"));
  auto* scroll = new QScrollArea(page);
  scroll->setWidgetResizable(true);
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(Heading(box, QStringLiteral("电源系统检测")));
  w_.PowerChart1 = LineChart(box, layout, "PowerChart1",
                             {{&w_.A5v, "A5v"}, {&w_.A12v, "A12v"}, {&w_.A12neg, "A12neg"}, {&w_.D5v, "D5v"},
                              {&w_.D12v, "D12v"}},
                             0, 29, -15, 15, QStringLiteral("时间（s）"), QStringLiteral("电压（V）"), true);
  w_.PowerChart2 = LineChart(box, layout, "PowerChart2", {{&w_.D400v, "D400v"}}, 0, 29, -5, 600,
                          QStringLiteral("时间（s）"), QStringLiteral("电压（V）"), false);
  scroll->setWidget(box);
  // The page's own layout has no margins, so the scroll area fills the page to its edges.
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  return page;
}

// Prepares a table of five current settings by three channels, plus a progress bar that, unlike
// those from HiddenBar, is part of the layout and visible from the start.
QWidget* TSelfForm::BuildLampPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("光源"));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Heading(page, QStringLiteral("光源系统检测")));
  layout->addWidget(new QLabel(QStringLiteral("1. 元素灯详细信息汇总"), page));
  w_.ProgressLamp1 = new QProgressBar(page);
  w_.ProgressLamp1->setObjectName(QStringLiteral("ProgressLamp1"));
  w_.ProgressLamp1->setRange(0, 100);
  w_.ProgressLamp1->setValue(0);
  layout->addWidget(w_.ProgressLamp1);
  layout->addWidget(new QLabel(QStringLiteral("2. 灯电流稳定性测试"), page));
  w_.lvLamp1 = new QTableWidget(5, 4, page);
  w_.lvLamp1->setObjectName(QStringLiteral("lvLamp1"));
  w_.lvLamp1->setHorizontalHeaderLabels(
      {QStringLiteral("设定值"), QStringLiteral("通道A"), QStringLiteral("通道B"), QStringLiteral("通道C")});
  w_.lvLamp1->verticalHeader()->hide();
  w_.lvLamp1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The first column gets the set values: row 0 is 20mA, row 1 is 30mA, up to 60mA in row 4.
  for (int k = 0; k < 5; ++k) {
    w_.lvLamp1->setItem(k, 0, new QTableWidgetItem(QStringLiteral("%1mA").arg(20 + 10 * k)));
    // Creates the channel cells up front with "?", because a QTableWidget cell has no item until
    // one is set and item() would return null for it.
    for (int c = 1; c < 4; ++c) w_.lvLamp1->setItem(k, c, new QTableWidgetItem(QStringLiteral("?")));
  }
  layout->addWidget(w_.lvLamp1, 1);
  auto* change = new QHBoxLayout;
  change->addWidget(new QLabel(QStringLiteral("3. 换灯切换测试"), page));
  w_.strLampChangeState = Pane(page, "strLampChangeState");
  change->addWidget(w_.strLampChangeState, 1);
  layout->addLayout(change);
  return page;
}

// Builds the longest sheet: two heating results, two temperature curves and the furnace motor's
// result, stacked in a scroll area that is kept in w_ so it can be scrolled from elsewhere.
QWidget* TSelfForm::BuildAtomizerPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("原子化器"));
  w_.Ck3ScrollBox = new QScrollArea(page);
  w_.Ck3ScrollBox->setObjectName(QStringLiteral("Ck3ScrollBox"));
  w_.Ck3ScrollBox->setWidgetResizable(true);
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(Heading(box, QStringLiteral("原子化器系统检测")));
  layout->addWidget(new QLabel(QStringLiteral("1. 炉温控温检测（约2分钟）"), box));
  auto* heat = new QGridLayout;
  heat->addWidget(new QLabel(QStringLiteral("升温检测（关温控）："), box), 0, 0);
  w_.strHeatState1 = Pane(box, "strHeatState1");
  heat->addWidget(w_.strHeatState1, 0, 1);
  heat->addWidget(new QLabel(QStringLiteral("升温检测（开温控）："), box), 1, 0);
  w_.strHeatState2 = Pane(box, "strHeatState2");
  heat->addWidget(w_.strHeatState2, 1, 1);
  heat->setColumnStretch(1, 1);
  layout->addLayout(heat);
  layout->addWidget(new QLabel(QStringLiteral("2. 炉温控制检测（约1小时）"), box));
  layout->addWidget(new QLabel(QStringLiteral("100℃控温曲线："), box));
  // Each temperature curve spans 1800 seconds, so the two together make up the hour that the
  // caption above announces.
  w_.TempChart1 = LineChart(box, layout, "TempChart1", {{&w_.Series1, "Series1"}}, 0, 1800, 0, 150,
                         QStringLiteral("时间（s）"), QStringLiteral("温度（℃）"), false);
  layout->addWidget(new QLabel(QStringLiteral("200℃控温曲线："), box));
  w_.TempChart2 = LineChart(box, layout, "TempChart2", {{&w_.LineSeries1, "LineSeries1"}}, 0, 1800, 0, 250,
                         QStringLiteral("时间（s）"), QStringLiteral("温度（℃）"), false);
  w_.MotorHeading = new QLabel(QStringLiteral("3. 炉高电机诊断（约5分钟）"), box);
  layout->addWidget(w_.MotorHeading);
  auto* motor = new QHBoxLayout;
  motor->addWidget(new QLabel(QStringLiteral("初始化炉高："), box));
  w_.strFurnaceState = Pane(box, "strFurnaceState");
  motor->addWidget(w_.strFurnaceState, 1);
  layout->addLayout(motor);
  // Parented to the scrolled box, so the bar moves with the contents when the sheet scrolls.
  w_.ProgressTemp1 = HiddenBar(box, "ProgressTemp1");
  w_.Ck3ScrollBox->setWidget(box);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(w_.Ck3ScrollBox);
  return page;
}

// Lays out plain caption and result lines with one running row counter, as page 1 does. No scroll
// area is needed for these few lines.
QWidget* TSelfForm::BuildOpticsPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("光学"));
  auto* grid = new QGridLayout(page);
  int row = 0;
  grid->addWidget(Heading(page, QStringLiteral("光学系统检测")), row++, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("1. 设定灯电流和负高压"), page), row, 0);
  w_.strSettingState = Pane(page, "strSettingState");
  grid->addWidget(w_.strSettingState, row++, 1);
  grid->addWidget(new QLabel(QStringLiteral("2. 背景光初始化"), page), row++, 0, 1, 2);
  // The four start-up results share one table and loop, so their panes keep the same layout; the
  // object names equal the member names.
  const std::pair<QLabel**, std::pair<const char*, const char*>> background[4] = {
      {&w_.lbLightInitState, {"lbLightInitState", "初始化光路："}},
      {&w_.lbMotorAInitState, {"lbMotorAInitState", "通道A初始化："}},
      {&w_.lbMotorBInitState, {"lbMotorBInitState", "通道B初始化："}},
      {&w_.lbMotorCInitState, {"lbMotorCInitState", "通道C初始化："}}};
  for (const auto& [slot, names] : background) {
    grid->addWidget(new QLabel(QString::fromUtf8(names.second), page), row, 0);
    *slot = Pane(page, names.first);
    grid->addWidget(*slot, row++, 1);
  }
  grid->addWidget(new QLabel(QStringLiteral("3. 光学系统功能诊断"), page), row, 0);
  w_.lbLightState = Pane(page, "lbLightState");
  grid->addWidget(w_.lbLightState, row++, 1);
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
  return page;
}

// Combines a voltage chart, two result lines and a fluorescence chart in a scroll area.
QWidget* TSelfForm::BuildSignalPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("信号"));
  w_.LightScrollBox = new QScrollArea(page);
  w_.LightScrollBox->setObjectName(QStringLiteral("LightScrollBox"));
  w_.LightScrollBox->setWidgetResizable(true);
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(Heading(box, QStringLiteral("信号处理系统检测")));
  layout->addWidget(new QLabel(QStringLiteral("1. 负高压诊断"), box));
  // The horizontal axis is the voltage set, 240 to 320, and the vertical one the voltage measured,
  // 200 to 400, so the plot compares the two.
  w_.SingalChart1 = LineChart(box, layout, "SingalChart1", {{&w_.IF1, "IF1"}}, 240, 320, 200, 400,
                           QStringLiteral("设定值（V）"), QStringLiteral("测量值（V）"), false);
  w_.DacAdcHeading = new QLabel(QStringLiteral("2. DAC/ADC互检"), box);
  layout->addWidget(w_.DacAdcHeading);
  auto* dac = new QHBoxLayout;
  dac->addWidget(new QLabel(QStringLiteral("DAC/ADC工作状态："), box));
  w_.lbDacAdcState = Pane(box, "lbDacAdcState");
  dac->addWidget(w_.lbDacAdcState, 1);
  layout->addLayout(dac);
  layout->addWidget(new QLabel(QStringLiteral("3. 处理系统诊断"), box));
  auto* settings = new QHBoxLayout;
  settings->addWidget(new QLabel(QStringLiteral("测量参数初始化："), box));
  w_.lbSetState = Pane(box, "lbSetState");
  settings->addWidget(w_.lbSetState, 1);
  layout->addLayout(settings);
  // The furnace height runs from right to left.
  w_.SingalChart2 = LineChart(box, layout, "SingalChart2",
                              {{&w_.IF_A, "IF_A"}, {&w_.IF_B, "IF_B"}, {&w_.IF_C, "IF_C"}}, 0, 8, 0, 1, QStringLiteral("炉高（mm）"), QStringLiteral("荧光值"), true, true);
  w_.LightScrollBox->setWidget(box);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(w_.LightScrollBox);
  return page;
}

// Lays out three preconditions and then four tests, where a test has two value panes and a verdict
// on a single line.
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
      {&w_.lbArValue, {"lbArValue", "气压数值："}},
      {&w_.lbLiquidState, {"lbLiquidState", "液位状态："}},
      {&w_.lbMotorSpeed, {"lbMotorSpeed", "磁力搅拌转速："}}};
  for (const auto& [slot, names] : conditions) {
    grid->addWidget(new QLabel(QString::fromUtf8(names.second), box), row, 0);
    *slot = Pane(box, names.first);
    grid->addWidget(*slot, row++, 1, 1, 3);
  }
  // Three parallel arrays of pointer addresses let one loop create the twelve panes. Index i must
  // name the same test in all three.
  QLabel** first[4] = {&w_.lbTest1, &w_.lbTest2, &w_.lbTest3, &w_.lbTest4};
  QLabel** second[4] = {&w_.lbTest11, &w_.lbTest22, &w_.lbTest33, &w_.lbTest44};
  QLabel** verdict[4] = {&w_.lbTest111, &w_.lbTest222, &w_.lbTest333, &w_.lbTest444};
  // For i = 2 the caption reads "4. 测试3", because section 1 is the preconditions, and the panes
  // are named lbTest3, lbTest33 and lbTest333.
  for (int i = 0; i < 4; ++i) {
    grid->addWidget(new QLabel(QStringLiteral("%1. 测试%2").arg(i + 2).arg(i + 1), box), row, 0);
    // Appends the digit as a character: '1' + i gives '1' to '4', which holds while there are
    // fewer than ten tests.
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
  // The verdict column takes the spare width, as its text may be the longest.
  grid->setColumnStretch(3, 1);
  w_.AirProgress1 = HiddenBar(box, "AirProgress1");
  scroll->setWidget(box);
  auto* outer = new QVBoxLayout(page);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  return page;
}

// The report box stays empty here; entering the page calls BuildReport.
QWidget* TSelfForm::BuildPage4() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Heading(page, QStringLiteral("诊断结果汇总")));
  w_.mmo = new QPlainTextEdit(page);
  w_.mmo->setObjectName(QStringLiteral("mmo"));
  // The report's framed lines and columns line up only in a fixed-pitch
  // face: Liberation Mono, else the system's.
  QFont fixed(QStringLiteral("Liberation Mono"));
  // The hint steers the font matching to another fixed-pitch face when the named one is not
  // installed.
  fixed.setStyleHint(QFont::Monospace);
  fixed.setFixedPitch(true);
  // QFontInfo describes the font really found, while QFont just repeats what was asked for, so
  // this test notices a proportional substitute.
  if (!QFontInfo(fixed).fixedPitch()) fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  w_.mmo->setFont(fixed);
  // Wrapping would break the framed lines; long ones scroll sideways instead.
  w_.mmo->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(w_.mmo, 1);
  return page;
}

// ---- Page flow ----

void TSelfForm::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window. They are skipped so that restoring does not start the page's work again.
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  UpdateButtons();
  // The reading of page 0 begins from the timer, after this handler has returned, so the window
  // can appear before the exchanges with the instrument.
  w_.tmrChecking->start();
  // Set while the wizard is open and set back to 0 by done() or, failing that, by the destructor.
  measurement_.KeepAlivePaused = 1;
}

// Starts from a middle page's state and then takes away what the current page does not allow. Quit
// works on pages 0 and 1, Back everywhere but on page 0, and on the last page Finish takes over
// from Next.
void TSelfForm::UpdateButtons() {
  const int page = w_.PageCtrl->currentIndex();
  w_.btnBack->setEnabled(true);
  w_.btnNext->setEnabled(true);
  w_.btnFinish->setEnabled(false);
  if (page == 0) w_.btnBack->setEnabled(false);
  w_.btnQuit->setEnabled(page <= 1);
  if (page == PageCount - 1) {
    w_.btnNext->setEnabled(false);
    w_.btnFinish->setEnabled(true);
  }
}

// The single way to change the wizard's page. A number outside the range, or the current page,
// changes nothing, so the callers need not check their sums.
void TSelfForm::GoToPage(int page) {
  const int from = w_.PageCtrl->currentIndex();
  if (page < 0 || page >= PageCount || page == from) return;
  // The index must change before PageCtrlPageChanged runs, since that method reads the current
  // page from the stack. The page left is kept in from for the restart test below.
  w_.PageCtrl->setCurrentIndex(page);
  PageCtrlPageChanged();
  // Back to the choice after a stopped run, then Next: the tests chosen
  // run again (the stopped run left them unfinished).
  if (from == 2 && page == 3 && testsStopped_) w_.tmrChecking->start();
  UpdateButtons();
}

// On the last page this asks for a page equal to PageCount, which GoToPage ignores; Back on page 0
// asks for -1 with the same result.
void TSelfForm::btnNextClick() { GoToPage(w_.PageCtrl->currentIndex() + 1); }
void TSelfForm::btnBackClick() { GoToPage(w_.PageCtrl->currentIndex() - 1); }

// Moves through the test sheets and stops at the last one without wrapping round.
void TSelfForm::lblNextClick() {
  const int next = w_.CheckPageCtrl->currentIndex() + 1;
  if (next < w_.CheckPageCtrl->count()) w_.CheckPageCtrl->setCurrentIndex(next);
}

void TSelfForm::lbBackClick() {
  const int back = w_.CheckPageCtrl->currentIndex() - 1;
  if (back >= 0) w_.CheckPageCtrl->setCurrentIndex(back);
}

// Starts whatever the page just entered needs. Pages 1 and 3 hand their work to the timer, so the
// page is drawn before a long run of exchanges begins.
void TSelfForm::PageCtrlPageChanged() {
  switch (w_.PageCtrl->currentIndex()) {
    case 1:
      // The status checks run once; coming back to the page later shows the results already there.
      if (!record_.StatusDone) w_.tmrChecking->start();
      break;
    case 2:
      // Runs on every entry, also when coming back from page 3, so the list always opens with all
      // items ticked.
      for (int i = 0; i < w_.ChoseCheckingItems->count(); ++i)
        w_.ChoseCheckingItems->item(i)->setCheckState(Qt::Checked);
      break;
    case 3:
      // TestsDone is also set after a stopped run, which is why GoToPage has its own restart for
      // that case.
      if (!record_.TestsDone) w_.tmrChecking->start();
      break;
    case 4:
      // The report is built anew on each entry, so it takes in tests that ran since the last
      // visit.
      BuildReport();
      break;
    default:
      break;
  }
}

// Runs the current page's work. Stopping the timer first makes it a one-shot; otherwise it would
// keep firing inside the waits, which pump events.
void TSelfForm::tmrCheckingTimer() {
  w_.tmrChecking->stop();
  // Next pressed while page 0 reads lands here inside that work's pumped
  // wait; the link would refuse this page's exchanges then.
  if (busy_ > 0) {
    workDue_ = true;
    return;
  }
  // From here until the decrement, quitting and closing are postponed, because the work below
  // still uses this form and its context.
  ++busy_;
  switch (w_.PageCtrl->currentIndex()) {
    case 0:
      SelfCheckStatus(context_).ReadBasicInformation();
      break;
    case 1:
      SelfCheckStatus(context_).RunStatusChecks();
      break;
    case 3: {
      // Paging is held for the whole run and released after the heading has its final text, so the
      // user cannot leave the page in between.
      HoldPaging();
      // Drops a stop request left from an earlier run; without this a restarted run would begin
      // already stopped.
      context_.stop.Clear();
      // The previous run's Stop click left the button disabled, so it is enabled again before it
      // is shown.
      w_.btnStopTests->setEnabled(true);
      w_.btnStopTests->show();
      RunModuleTests();
      w_.btnStopTests->hide();
      // The heading says how the tests ended, no longer that they run.
      w_.TestsHeading->setText(context_.linkLost      ? QStringLiteral("功能模块诊断中断：与仪器的通信已断开")
                               : context_.stop.Requested() ? QStringLiteral("功能模块诊断已停止")
                                                          : QStringLiteral("功能模块诊断完成"));
      ReleasePaging();
      // Set however the run ended, finished, stopped or cut off, so that returning to the page
      // does not start the tests by itself.
      record_.TestsDone = true;
      // Marks a run that may be repeated through the choice page. A lost link does not count as a
      // stop here, even if Stop was pressed too.
      testsStopped_ = context_.stop.Requested() && !context_.linkLost;
      break;
    }
    default:
      break;
  }
  --busy_;
  // Quit was pressed while the sequence ran: close now that it returned.
  if (closePending_ && busy_ == 0) {
    // Returns at once, so work that was put off is not started on a form that has just closed.
    CloseNow(QDialog::Rejected);
    return;
  }
  // Picks up the request that arrived while the work was running. The page is read again because
  // the user may have moved on; for example, on page 2 nothing is started.
  if (workDue_) {
    workDue_ = false;
    const int page = w_.PageCtrl->currentIndex();
    if ((page == 1 && !record_.StatusDone) || (page == 3 && !record_.TestsDone)) w_.tmrChecking->start();
  }
}

// The check of the button also covers a direct call of the handler. During work the wish is noted
// in closePending_, and tmrCheckingTimer closes the wizard once the work has returned.
void TSelfForm::btnQuitClick() {
  if (!w_.btnQuit->isEnabled()) return;
  if (busy_ > 0) {
    closePending_ = true;
    return;
  }
  CloseNow(QDialog::Rejected);
}

void TSelfForm::btnStopTestsClick() {
  // Cuts the exchange under way at once; the test then sends its safe state.
  context_.stop.Request();
  // One request is enough; the button stays disabled until the next run enables it.
  w_.btnStopTests->setEnabled(false);
  // Ends a wait that looks for Esc at once.
  LatchAbortKey();
}

// When SaveReport returns false the wizard stays open with the report still on screen, so the user
// can try again.
void TSelfForm::btnFinishClick() {
  if (!w_.btnFinish->isEnabled()) return;
  if (SaveReport()) CloseNow(QDialog::Accepted);
}

// Clears the pending wish before closing, so it cannot trigger a second close.
void TSelfForm::CloseNow(int result) {
  closePending_ = false;
  done(result);
}

// QDialog would answer Esc with reject(). Here the key is taken as a request to end the current
// wait and is not passed on; other keys keep their usual meaning, such as Enter for the default
// button.
void TSelfForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Ends a wait that looks for Esc; never closes the wizard.
    LatchAbortKey();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Left empty on purpose: QDialog sends Esc and a close from the window system through reject(),
// and neither may end the wizard. Quit and Finish go through CloseNow and done() instead.
void TSelfForm::reject() {}

// The last barrier against closing under running work. A call made meanwhile is remembered, but
// its result is not: the later close always uses Rejected.
void TSelfForm::done(int result) {
  if (busy_ > 0) {
    closePending_ = true;
    return;
  }
  // Set before the base class hides the dialog, so the destructor knows the keep-alive is dealt
  // with here.
  closed_ = true;
  QDialog::done(result);
  measurement_.KeepAlivePaused = 0;
}

// ---- Work of the pages ----

void TSelfForm::RunModuleTests() { SelfCheckModuleTests(context_).Run(); }

// The helper object lives for this call alone; what it shares with the other checks is in
// context_.
int TSelfForm::ReadAllLampItems(int channel) { return SelfCheckLightSourceTest(context_).ReadAllLampItems(channel); }

// Needs just the record, so it can be asked at any time without touching the instrument.
QString TSelfForm::SuggestionText() const { return SelfCheckStatus::SuggestionText(record_); }
