/*
 * Runs the report page: it lays out the result grid and its buttons and carries out printing,
 * preview, export and upload. Printing and preview share the print parameters, printRun_ and
 * PrintRangeList; a range is parsed into that list first, and the report layouts then receive it.
 * The option frame lives only while the print dialog is open, and its entries are copied into the
 * method's parameters before it goes. An upload keeps the window running while it works, so it
 * guards against a second press and against the program being closed meanwhile.
 */
#include "report/TKVReportForm.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QGroupBox>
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

#include "core/AbortKey.h"
#include "core/IMainWindowPanels.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/WindowRoutines.h"
#include "foundation/Clock.h"
#include "foundation/MessageTable.h"
#include "link/Instrument.h"
#include "link/TVtComm32.h"
#include "platform/LabDatabaseClient.h"
#include "report/PrintRange.h"
#include "report/ReportTexts.h"
#include "report/ResultExport.h"
#include "report/ResultTableModel.h"
#include "report/ResultTableView.h"
#include "report/ResultUpload.h"
#include "report/TKVReportPrintFrameForm.h"
#include "stationwidgets/PagePrinting.h"
#include "stationwidgets/TPreviewBox.h"
#include "widgets/ApplicationPrinter.h"
#include "widgets/Faces.h"


namespace {

constexpr int kFirstColumnWidth = 45;
constexpr int kColumnWidth = 60;
constexpr int kButtonLeft = 743;
constexpr int kRightPrint = 8;
constexpr int kMsgSerialNotRead = 92;
constexpr int kMsgBadRange = 36;
constexpr int kSerialSeconds = 5;
constexpr int kReportPreviewKind = 3;
// How long (real ms) the upload waits for another program to release the
// laboratory database, and the pause between tries.
constexpr int kUploadWaitMs = 3000;
constexpr int kUploadRetryMs = 50;
constexpr char _msgPrinting[] = "Printing...(Press ESC to stop)";
constexpr char _PrintDlgTitle[] = "Print";

bool ChineseLocale() {
  // Both parts must match: Chinese with another territory does not count.
  const QLocale locale;
  return locale.language() == QLocale::Chinese && locale.territory() == QLocale::China;
}

QSize ScreenSize() {
  // Without a primary screen a fixed size is used, so the page and its background still get usable
  // dimensions.
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(1024, 768);
}

// The background tile: a light diagonal weave (any picture serves).
QPixmap BackgroundTile() {
  QPixmap tile(32, 32);
  tile.fill(QColor(236, 240, 246));
  QPainter p(&tile);
  p.setPen(QColor(220, 226, 236));
  // The lines start a full tile to the left so that the lower left half is covered too. The step
  // of 8 divides 32, which lets neighbouring tiles join without a break.
  for (int k = -32; k < 32; k += 8) p.drawLine(k, 0, k + 32, 32);
  return tile;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int top) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(kButtonLeft, top, 90, 25);
  return button;
}

// The heading over a connection that did not open: what went wrong.
QString ConnectFailureHeading(LabFailure failure) {
  switch (failure) {
    case LabFailure::Locked: return QStringLiteral("Database locked");
    case LabFailure::Stopped: return QStringLiteral("Upload stopped");
    case LabFailure::NoAnswer: return QStringLiteral("Database did not answer");
    default: return QString::fromUtf8(_FaileConnectDBStr);
  }
}

}  // namespace

TKVReportForm::TKVReportForm(Instrument& instrument, Method& method, Measurement& measurement, Session& session,
                             LabDatabaseClient& labDatabase, IMainWindowPanels& panels, QWidget* owner)
    : QWidget(owner),
      instrument_(instrument),
      method_(method),
      measurement_(measurement),
      session_(session),
      labDatabase_(labDatabase),
      panels_(panels) {
  setObjectName(QStringLiteral("KVReportForm"));
  QFont pageFont = DialogFace();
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
  // Deliberately not added to the layout: PaintBackground sets its geometry and puts it beneath
  // the tabs.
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

  ResultListGrid = new ResultTableView(method_, measurement_, ResultListTabSheet);
  ResultListGrid->setObjectName(QStringLiteral("ResultListGrid"));
  ResultListGrid->setGeometry(12, 17, 715, 344);
  ConcNote = new QLabel(QString::fromUtf8(_ConcNoteStr), ResultListTabSheet);
  ConcNote->setObjectName(QStringLiteral("ConcNote"));
  ConcNote->setGeometry(12, 363, 715, 16);
  // Must come before the widths are worked out below, because ValueColumnWidth measures in the
  // grid's current font.
  ResultListGrid->setFont(pageFont);
  QHeaderView* columns = ResultListGrid->horizontalHeader();
  columns->resizeSection(0, kFirstColumnWidth);
  // Value columns fit a value with four decimals in the page's font.
  const int valueWidth = std::max(kColumnWidth, ResultListGrid->ValueColumnWidth());
  // Covers the columns that exist now; those added later by UpdateResultColumns take the header's
  // default width.
  for (int c = 1; c < ResultListGrid->Model()->columnCount(); ++c) columns->resizeSection(c, valueWidth);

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
  // The frame is created without a parent, so it is deleted here in case the print dialog never
  // closed it. Deleting null does nothing.
  delete PrintFrame;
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
  // Painting has to end before the pixmap is handed to the label.
  painter.end();
  Image1->setGeometry(0, 0, size.width(), size.height());
  Image1->setPixmap(background);
  // Keeps the picture behind the tab widget, which shares the same parent.
  Image1->lower();
  Image1->show();
}

// The count is 2 + 3 x channels: 5 for one channel (0 to 2), 8 for two (3 to 5) and 11 for all
// three (6). An unknown configuration leaves the columns as they are.
void TKVReportForm::UpdateResultColumns() {
  switch (method_.ChannelParams.ChannelConfig) {
    case 0: case 1: case 2: ResultListGrid->Model()->SetColumnCount(5); break;
    case 3: case 4: case 5: ResultListGrid->Model()->SetColumnCount(8); break;
    case 6: ResultListGrid->Model()->SetColumnCount(11); break;
    default: break;
  }
}

void TKVReportForm::NewPrintButtonClick() {
  // The reply puts the instrument's serial number into the report header.
  const bool read =
      instrument_.Link()
          .Exchange([](LinkCommands& c) { return c.ReadSerialNumber(kSerialSeconds); }, {.seconds = kSerialSeconds})
          .Done();
  // A failed read is reported but does not stop the print.
  if (!read) ShowMessageByCode(kMsgSerialNotRead);
  PrintReport();
}

void TKVReportForm::PrintReport() {
  // The right is checked first, so a user without it never gets as far as the printer check.
  if (!CheckPermission(session_, kRightPrint) || !CheckPrinter()) return;
  PagePrintJob job;
  job.busyText = QString::fromUtf8(_msgPrinting);
  job.documentName = QString::fromUtf8(_PrintReportTitle);
  job.showOptions = [this](QString& title, QWidget*& frame, int top, int& height, int width) {
    PrintDlgShow(this, nullptr, title, frame, top, height, width);
  };
  job.closeOptions = [this] { PrintDlgClose(); };
  job.acceptOptions = [this] {
    const PRINT_PARAMS& print = method_.PrintParams;
    // The check looks at the stored parameters, not at the frame's fields, which PrintDlgClose
    // copies across. Parsing also fills PrintRangeList for the drawing that follows; with another
    // style the text is not parsed at all.
    if (print.ReportRangeStyle != 1 || ParsePrintRange(print.ReportRangeString)) return true;
    ShowMessageByCode(kMsgBadRange);
    return false;
  };
  job.draw = [this](QPainter& canvas, const QRect& page) {
    // Set again at each call, so that printing never inherits a scale left in the shared
    // printRun_.
    printRun_.ReportScale = 1.0f;
    if (method_.PrintParams.Sel_Print)
      DrawReportBySingleChannel(canvas, nullptr, page.width(), page.height(), false, 0, false);
    else
      DrawReport(canvas, nullptr, page.width(), page.height(), false, 0, false);
  };
  RunPagePrint(this, panels_, job);
}

void TKVReportForm::PreviewReport() {
  PRINT_PARAMS& print = method_.PrintParams;
  printRun_.PreviewPrintRequested = false;
  // The preview lays the pages out on the printed page: at the print's scale.
  printRun_.ReportScale = 1.0f;
  // While the print dialog is open, its current entries are stored first, so the preview shows
  // what has just been typed.
  if (PrintFrame) {
    print.ReportRangeString = PrintFrame->GetRangeText();
    print.ReportRangeStyle = PrintFrame->IsRangeMode() ? 1 : 0;
  }
  if (print.ReportRangeStyle == 1 && !ParsePrintRange(print.ReportRangeString)) {
    ShowMessageByCode(kMsgBadRange);
    return;
  }
  {
    // The inner scope destroys the preview box before PrintReport can open its own dialog.
    TPreviewBox preview(method_, this);
    preview.SetReportSources(
        [this](QPainter& canvas, QWidget* control, int width, int height, int isPreview, int page, int count) {
          return DrawReport(canvas, control, width, height, isPreview != 0, page, count != 0);
        },
        [this](QPainter& canvas, QWidget* control, int width, int height, int isPreview, int page, int count) {
          return DrawReportBySingleChannel(canvas, control, width, height, isPreview != 0, page, count != 0);
        });
    // Kept in printRun_, which the option frame also holds, so the request is still known after
    // the box is gone.
    printRun_.PreviewPrintRequested = preview.ShowPreview(kReportPreviewKind) == 1;
  }
  // From inside the print dialog the dialog itself prints.
  if (printRun_.PreviewPrintRequested && !printRun_.PreviewFromPrintDialog) PrintReport();
}

void TKVReportForm::PrintDlgShow(QObject*, QWidget*, QString& title, QWidget*& frame, int frameTop, int& frameHeight,
                                 int) {
  // Removes a frame left from an earlier showing, so that only one exists at a time.
  delete PrintFrame;
  PrintFrame = new TKVReportPrintFrameForm(instrument_, method_, session_, printRun_, nullptr);
  PrintFrame->OnPreview = [this] { PreviewReport(); };
  QGroupBox* params = PrintFrame->ParamInfoGroupBox;
  QGroupBox* channels = PrintFrame->ChannelItemGroupBox;
  QGroupBox* range = PrintFrame->SampleRangeBox;
  // Parameters and channels stand side by side at the top, with the range 3 pixels below the
  // parameters. If those are 120 high and the range 80, the reported height is 203, not counting
  // frameTop.
  params->move(params->x(), frameTop);
  channels->move(channels->x(), frameTop);
  range->move(range->x(), frameTop + params->height() + 3);
  PrintFrame->SetRangeText(method_.PrintParams.ReportRangeString);
  PrintFrame->SetRangeMode(method_.PrintParams.ReportRangeStyle == 1);
  frameHeight = range->height() + params->height() + 3;
  // The dialog borrows the frame; PrintFrame keeps the pointer, and PrintDlgClose deletes it.
  frame = PrintFrame;
  title = QString::fromUtf8(_PrintDlgTitle);
}

void TKVReportForm::PrintDlgClose() {
  if (PrintFrame) {
    // The entries have to be read before the frame is deleted, since it alone holds them.
    method_.PrintParams.ReportRangeString = PrintFrame->GetRangeText();
    method_.PrintParams.ReportRangeStyle = PrintFrame->IsRangeMode() ? 1 : 0;
    delete PrintFrame;
    // PreviewReport takes a non-null pointer as an open dialog, and the destructor would otherwise
    // delete the frame a second time.
    PrintFrame = nullptr;
  }
  // Cleared even without a frame, so that a later preview started from the page may go on to print
  // by itself.
  printRun_.PreviewFromPrintDialog = false;
}

void TKVReportForm::ExportDataBtnClick() { ExportResultCommand(method_, measurement_, session_, panels_); }

void TKVReportForm::ExportToWord(const QString& fileName) {
  ExportResultTable(method_, measurement_, session_, panels_, ExportFormat::Word, fileName);
}

void TKVReportForm::ExportToExcel(const QString& fileName) {
  ExportResultTable(method_, measurement_, session_, panels_, ExportFormat::Excel, fileName);
}

void TKVReportForm::ExportToText(const QString& fileName) {
  ExportResultTable(method_, measurement_, session_, panels_, ExportFormat::Text, fileName);
}

void TKVReportForm::UploadResultBtnClick() {
  // Sending results out of the workstation is an export.
  if (!CheckPermission(session_, 7)) return;
  // Events are still handled during the upload, and another click would start a second one inside
  // the first. Each way out below has to enable the button again.
  UploadResultBtn->setEnabled(false);
  LabDatabaseClient& database = labDatabase_;
  // Every request runs while the window keeps running; Esc gives it up.
  ClearAbortKey();
  bool esc = false;
  // Once Esc has been seen the answer stays true, so every later question stops as well, even if
  // the key is no longer reported.
  const auto escPressed = [this, &esc] { return esc = esc || CheckAbortKey(measurement_, VK_ESCAPE); };
  // The check refers to the local esc, so it must be removed by done() before this method returns.
  database.SetStopCheck(escPressed);
  // The last press's status is stale now; the busy text takes the room.
  panels_.ShowStatus(QString());
  panels_.ShowBusy(QString::fromUtf8(_UploadBusyStr));
  const auto done = [&] {
    database.SetStopCheck({});
    panels_.ShowBusy(QString());
  };
  // A connection that is already open is used as it is.
  if (!database.IsConnect() && !database.ConnectDB()) {
    done();
    // The program is closing: nothing more is shown.
    const QString text = ConnectFailureHeading(database.LastFailure()) + QStringLiteral("\n") + database.LastError();
    if (!database.EndedByExit()) {
      // The status bar gets the text on one line, so the line break between heading and error
      // becomes a space.
      if (session_.ExitRequested) panels_.ShowStatus(QString(text).replace(u'\n', u' '));
      else ShowError(text);
    }
    UploadResultBtn->setEnabled(true);
    return;
  }
  const UploadPlan plan = PlanUpload(method_, measurement_);
  // A reference into plan, which therefore has to live until the end of the method.
  const QList<LabResult>& rows = plan.rows;
  // With no rows nothing is sent and this value stands, so the press ends in the status text that
  // explains why.
  LabUploadOutcome outcome = LabUploadOutcome::Stored;
  if (!rows.isEmpty()) {
    // The whole press goes up in one transaction or not at all; while
    // another program holds the file the upload tries again for a while.
    panels_.ShowProgress(static_cast<int>(rows.size()), 0);
    QElapsedTimer waited;
    waited.start();
    // The three callbacks decide, in turn, whether to try again, whether to go on after a stored
    // row, and whether to stop. The first two answer true to continue, the last true to give up.
    outcome = database.UploadAll(
        rows,
        [&] {
          // With a pause of 50 ms and a limit of 3000 ms, this allows at most about 60 further
          // tries.
          if (waited.elapsed() >= kUploadWaitMs) return false;
          Delay(kUploadRetryMs);
          return !escPressed();
        },
        [&](int stored) {
          panels_.ShowProgress(static_cast<int>(rows.size()), stored);
          return !escPressed();
        },
        escPressed);
    // Sets the gauge back to empty whatever the outcome was.
    panels_.ShowProgress(static_cast<int>(rows.size()), 0);
  }
  // Error, place and exit state are read before DisConnect, so closing the connection cannot alter
  // what is reported.
  const QString error = database.LastError();
  const QString where = database.Where();
  const bool exiting = database.EndedByExit();
  if (database.IsConnect()) database.DisConnect();
  // Clears the busy text before any message is shown.
  done();
  if (exiting) {
    UploadResultBtn->setEnabled(true);
    return;
  }
  if (outcome != LabUploadOutcome::Stored) {
    const QString text = QString::fromUtf8(_UploadNoneStr).arg(rows.size()).arg(error);
    // An exit was asked for while the upload ran (its questions and the
    // washing keep the window running): no box comes after it; should the
    // program stay, the status line says what happened.
    if (session_.ExitRequested) panels_.ShowStatus(QString(text).replace(u'\n', u' '));
    else ShowError(text);
  } else {
    // No box on success (a press that sent nothing shows none either); the
    // status bar says what went where and what was left out, and why, so a
    // second press is a choice.
    panels_.ShowStatus(UploadStatusText(plan, where));
  }
  UploadResultBtn->setEnabled(true);
}

int TKVReportForm::DrawReport(QPainter& canvas, QWidget* control, int width, int height, bool preview, int page,
                              bool countOnly) {
  ReportLayout layout(method_, measurement_, printRun_, canvas, control, width, height, preview, page, countOnly);
  layout.PrintRange = PrintRangeList;
  layout.CurveFrames = CurveFrames;
  // Only a preview is given the page starts. This layout uses entry 0 and the single-channel one
  // entry 1, so the two never mix their page positions.
  if (preview) layout.PageStarts = &pageStarts_[0];
  return layout.Draw();
}

int TKVReportForm::DrawReportBySingleChannel(QPainter& canvas, QWidget* control, int width, int height, bool preview,
                                             int page, bool countOnly) {
  ReportLayout layout(method_, measurement_, printRun_, canvas, control, width, height, preview, page, countOnly);
  layout.PrintRange = PrintRangeList;
  layout.CurveFrames = CurveFrames;
  if (preview) layout.PageStarts = &pageStarts_[1];
  return layout.DrawBySingleChannel();
}

bool TKVReportForm::ParsePrintRange(const QString& text) {
  // The leading :: is needed: without it the name would mean this member, which hides the free
  // function. The list filled here stays in force for both layouts and for IsSampleInPrintRange
  // until the next parse.
  return ::ParsePrintRange(measurement_, text, PrintRangeList);
}

bool TKVReportForm::IsSampleInPrintRange(int index) const {
  return ::IsSampleInPrintRange(method_, measurement_, index, PrintRangeList);
}
