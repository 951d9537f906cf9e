#include "report/TKVReportForm.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Globals.h"
#include "core/MessageTable.h"
#include "core/WindowRoutines.h"
#include "platform/LabDatabaseClient.h"
#include "report/PrintRange.h"
#include "report/ReportTexts.h"
#include "report/ResultExport.h"
#include "report/ResultTableModel.h"
#include "report/ResultTableView.h"
#include "report/ResultUpload.h"

TKVReportForm* KVReportForm = nullptr;

namespace {

constexpr int kFirstColumnWidth = 45;
constexpr int kColumnWidth = 60;
constexpr int kButtonLeft = 743;

bool ChineseLocale() {
  const QLocale locale;
  return locale.language() == QLocale::Chinese && locale.territory() == QLocale::China;
}

QSize ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(1024, 768);
}

// The background tile: a light diagonal weave (any picture serves).
QPixmap BackgroundTile() {
  QPixmap tile(32, 32);
  tile.fill(QColor(236, 240, 246));
  QPainter p(&tile);
  p.setPen(QColor(220, 226, 236));
  for (int k = -32; k < 32; k += 8) p.drawLine(k, 0, k + 32, 32);
  return tile;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int top) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(kButtonLeft, top, 90, 25);
  return button;
}

}  // namespace

TKVReportForm::TKVReportForm(QWidget* owner) : QWidget(owner) {
  setObjectName(QStringLiteral("KVReportForm"));
  QFont pageFont(QStringLiteral("MS Sans Serif"));
  pageFont.setPointSize(8);
  setFont(pageFont);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  ScrollBox1->setWidgetResizable(true);
  layout->addWidget(ScrollBox1);

  auto* content = new QWidget();
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  Image1 = new QLabel(content);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image2 = BackgroundTile();

  RzPageControl1 = new QTabWidget(content);
  RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
  QFont tabFont(QStringLiteral("宋体"));
  tabFont.setPixelSize(14);
  tabFont.setBold(true);
  RzPageControl1->tabBar()->setFont(tabFont);
  contentLayout->addWidget(RzPageControl1);

  ResultListTabSheet = new QWidget();
  ResultListTabSheet->setObjectName(QStringLiteral("ResultListTabSheet"));
  RzPageControl1->addTab(ResultListTabSheet, QString::fromUtf8(_ResultTableStr));

  ResultListGrid = new ResultTableView(ResultListTabSheet);
  ResultListGrid->setObjectName(QStringLiteral("ResultListGrid"));
  ResultListGrid->setGeometry(12, 17, 715, 344);
  ResultListGrid->setFont(pageFont);
  QHeaderView* columns = ResultListGrid->horizontalHeader();
  columns->resizeSection(0, kFirstColumnWidth);
  for (int c = 1; c < ResultListGrid->Model()->columnCount(); ++c) columns->resizeSection(c, kColumnWidth);

  NewPrintButton = Button(ResultListTabSheet, "NewPrintButton", _PrintStr, 17);
  ExportDataBtn = Button(ResultListTabSheet, "ExportDataBtn", _ExportResultStr, 56);
  UploadResultBtn = Button(ResultListTabSheet, "UploadResultBtn", _UploadResultStr, 96);
  UploadResultBtn->hide();
  connect(NewPrintButton, &QPushButton::clicked, this, [this] { NewPrintButtonClick(); });
  connect(ExportDataBtn, &QPushButton::clicked, this, [this] { ExportDataBtnClick(); });
  connect(UploadResultBtn, &QPushButton::clicked, this, [this] { UploadResultBtnClick(); });

  // The page scrolls rather than cutting off the grid or the buttons.
  content->setMinimumSize(kButtonLeft + 110, 17 + 344 + 60);
  ScrollBox1->setWidget(content);
  resize(ScreenSize());
  PaintBackground();
}

TKVReportForm::~TKVReportForm() {
  if (KVReportForm == this) KVReportForm = nullptr;
}

void TKVReportForm::PaintBackground() {
  if (!ChineseLocale()) {
    Image1->hide();
    return;
  }
  const QSize size = ScreenSize();
  QPixmap background(size);
  QPainter painter(&background);
  painter.fillRect(QRect(QPoint(0, 0), size), QBrush(Image2));
  painter.end();
  Image1->setGeometry(0, 0, size.width(), size.height());
  Image1->setPixmap(background);
  Image1->lower();
  Image1->show();
}

void TKVReportForm::UpdateResultColumns() {
  switch (ChannelParams.ChannelConfig) {
    case 0: case 1: case 2: ResultListGrid->Model()->SetColumnCount(5); break;
    case 3: case 4: case 5: ResultListGrid->Model()->SetColumnCount(8); break;
    case 6: ResultListGrid->Model()->SetColumnCount(11); break;
    default: break;
  }
}

void TKVReportForm::NewPrintButtonClick() {}

void TKVReportForm::ExportDataBtnClick() { ExportResultCommand(); }

void TKVReportForm::ExportToWord(const QString& fileName) { ExportResultTable(ExportFormat::Word, fileName); }

void TKVReportForm::ExportToExcel(const QString& fileName) { ExportResultTable(ExportFormat::Excel, fileName); }

void TKVReportForm::ExportToText(const QString& fileName) { ExportResultTable(ExportFormat::Text, fileName); }

void TKVReportForm::UploadResultBtnClick() {
  // Sending results out of the workstation is an export.
  if (!CheckPermission(7)) return;
  UploadResultBtn->setEnabled(false);
  LabDatabaseClient& database = LabDatabase();
  if (!database.IsConnect() && !database.ConnectDB()) {
    ShowError(QString::fromUtf8(_FaileConnectDBStr));
    UploadResultBtn->setEnabled(true);
    return;
  }
  const UploadCounts counts = UploadResults(database);
  if (database.IsConnect()) database.DisConnect();
  if (counts.refused > 0) ShowError(QString::fromUtf8(_UploadRefusedStr).arg(counts.refused));
  UploadResultBtn->setEnabled(true);
}

int TKVReportForm::DrawReport(QPainter& canvas, QWidget* control, int width, int height, bool preview, int page,
                              bool countOnly) {
  ReportLayout layout(canvas, control, width, height, preview, page, countOnly);
  layout.PrintRange = PrintRangeList;
  layout.CurveFrames = CurveFrames;
  return layout.Draw();
}

bool TKVReportForm::ParsePrintRange(const QString& text) { return ::ParsePrintRange(text, PrintRangeList); }

bool TKVReportForm::IsSampleInPrintRange(int index) const { return ::IsSampleInPrintRange(index, PrintRangeList); }
