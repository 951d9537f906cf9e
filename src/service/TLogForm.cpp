/*
 * Shows the operation log as a table for a period chosen in a small tree, with sorting by column
 * and a command to clear the log. Choosing a node, sorting, and clearing all end in LogTreeChange,
 * which turns the current node into a period, asks the model to read it from the log file and sets
 * the caption above the list. Header clicks and the sort menu share one handler, so the sort
 * column, the direction kept for each column and the header arrows stay in step. The constructor
 * builds all of this first and then selects today's entries.
 */
#include "service/TLogForm.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/Presenter.h"
#include "service/OperationLogFile.h"
#include "service/OperationLogModel.h"
#include "widgets/WaitCursor.h"

namespace {

// The source lives in a function-local static, so it is created on first use and shared by every
// LogForm in the process.
std::function<QDate()>& LogTodaySource() {
  static std::function<QDate()> source;
  return source;
}

// Nodes[] is filled in this order and looked up by the Node constants, so the texts must keep the
// same order as those constants.
constexpr const char* kLogNodeTexts[] = {"All the log", "last month", "yesterday", "today"};
constexpr const char* kLogColumnTitles[] = {"Date", "Time", "User", "Log"};
// Titles, widths, sort texts and sort names are all indexed by column number; a column added or
// moved has to change in each of the four tables.
constexpr int kLogColumnWidths[] = {120, 60, 80, 200};
constexpr const char* kLogSortTexts[] = {"Sort by date", "Sort by time", "Sort by user", "Sort by text"};
constexpr const char* kLogSortNames[] = {"SortbyDate", "SortbyTime", "SortbyUser", "SortbyText"};
constexpr char kLogNoRecord[] = "%1 No Record";
constexpr char kLogListed[] = "%1    ";
constexpr char kLogListFailed[] = "The log could not be read.";
constexpr char kLogClearQuestion[] = "Do you want to clear the database?";
constexpr char kLogClearFailed[] = "The log could not be cleared: %1";
constexpr char kLogPrompt[] = "Information";
constexpr char kLogError[] = "Error";

}  // namespace

// Passing an empty function goes back to the system date, because LogToday tests the source before
// calling it.
void SetLogToday(std::function<QDate()> today) { LogTodaySource() = std::move(today); }

QDate LogToday() { return LogTodaySource() ? LogTodaySource()() : QDate::currentDate(); }

// Builds the period in a local value and copies it out only for a known node, so on false the
// caller's period is untouched. A null pointer is allowed and merely asks whether the node has a
// period.
bool LogPeriodOfNode(int node, const QDate& today, OperationLogPeriod* period) {
  OperationLogPeriod p;
  switch (node) {
    case TLogForm::NodeAll: p.kind = OperationLogPeriod::All; break;
    case TLogForm::NodeLastMonth: {
      // Only month and year of the shifted date count.
      const QDate d = today.addMonths(-1);
      // This is the whole previous calendar month, not the last thirty days. From 31 March 2024,
      // addMonths gives 29 February 2024, which leaves year 2024 and month 2; any day in January
      // leads to December of the year before.
      p.kind = OperationLogPeriod::OneMonth;
      p.Year = d.year();
      p.Month = d.month();
      break;
    }
    case TLogForm::NodeYesterday:
    case TLogForm::NodeToday: {
      // QDate carries the step over month and year ends: the day before 1 March 2024 is 29
      // February 2024.
      const QDate d = node == TLogForm::NodeYesterday ? today.addDays(-1) : today;
      p.kind = OperationLogPeriod::OneDay;
      p.Year = d.year();
      p.Month = d.month();
      p.Day = d.day();
      break;
    }
    // SelectedNode's -1 for "no node" ends here.
    default: return false;
  }
  if (period) *period = p;
  return true;
}

TLogForm::TLogForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("LogForm"));
  setWindowTitle(QStringLiteral("LogForm"));
  resize(719, 514);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* toolBar = new QToolBar(this);
  OperateBtn = new QToolButton(toolBar);
  OperateBtn->setObjectName(QStringLiteral("OperateBtn"));
  OperateBtn->setText(QStringLiteral("Operation(&O)"));
  OperateBtn->setAutoRaise(true);
  ViewBtn = new QToolButton(toolBar);
  ViewBtn->setObjectName(QStringLiteral("ViewBtn"));
  ViewBtn->setText(QStringLiteral("Display(&V)"));
  ViewBtn->setAutoRaise(true);
  toolBar->addWidget(OperateBtn);
  toolBar->addWidget(ViewBtn);
  layout->addWidget(toolBar);

  OperateMenu = new QMenu(this);
  ClearItem = OperateMenu->addAction(QStringLiteral("Clear(&R)..."));
  ClearItem->setObjectName(QStringLiteral("ClearItem"));
  OperateMenu->addSeparator();
  CloseItem = OperateMenu->addAction(QStringLiteral("Close(&C)"));
  CloseItem->setObjectName(QStringLiteral("CloseItem"));
  ViewMenu = new QMenu(this);
  for (int i = 0; i < ColumnCount; ++i) {
    SortItems[i] = ViewMenu->addAction(QString::fromLatin1(kLogSortTexts[i]));
    SortItems[i]->setObjectName(QString::fromLatin1(kLogSortNames[i]));
    SortItems[i]->setCheckable(true);
    // The index is captured by value, so each action keeps its own column after the loop has
    // ended.
    connect(SortItems[i], &QAction::triggered, this, [this, i] { SortbyDateClick(i); });
  }
  connect(ViewMenu, &QMenu::aboutToShow, this, [this] { ViewMenuPopup(); });
  connect(ClearItem, &QAction::triggered, this, [this] { ClearItemClick(); });
  connect(CloseItem, &QAction::triggered, this, [this] { CloseItemClick(); });
  connect(OperateBtn, &QToolButton::clicked, this, [this] { OperateBtnClick(); });
  connect(ViewBtn, &QToolButton::clicked, this, [this] { ViewBtnClick(); });

  auto* body = new QHBoxLayout();
  PageControl = new QTabWidget(this);
  // Created without a parent because addTab below hands it to the tab widget, which then owns it.
  LogTree = new QTreeWidget();
  LogTree->setObjectName(QStringLiteral("LogTree"));
  LogTree->setHeaderHidden(true);
  LogTree->setRootIsDecorated(false);
  LogTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LogTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  PageControl->addTab(LogTree, QStringLiteral("LogTree"));
  for (int i = 0; i < 4; ++i) Nodes[i] = new QTreeWidgetItem(LogTree, QStringList{QString::fromLatin1(kLogNodeTexts[i])});
  body->addWidget(PageControl, 1);

  auto* right = new QVBoxLayout();
  LogPanel = new QLabel(this);
  LogPanel->setObjectName(QStringLiteral("LogPanel"));
  LogPanel->setFrameShape(QFrame::Panel);
  LogPanel->setFrameShadow(QFrame::Sunken);
  right->addWidget(LogPanel);
  LogList = new QTreeView(this);
  LogList->setObjectName(QStringLiteral("LogList"));
  LogRows = new OperationLogModel(this);
  for (int c = 0; c < ColumnCount; ++c)
    LogRows->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(kLogColumnTitles[c]), Qt::DisplayRole);
  LogList->setModel(LogRows);
  // Every row is one line high: the list lays out a page of a long log
  // without measuring its rows.
  LogList->setUniformRowHeights(true);
  // The design widths, widened to the longest date and time the face in
  // use draws ("2024-12-31", "12:59:59 PM").
  const QFontMetrics metrics(LogList->font());
  // The style's focus margin counts on both sides, plus 12 pixels of air: a margin of 3 gives 2 *
  // 3 + 12 = 18.
  const int padding = 2 * LogList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, LogList) + 12;
  // The zeros leave the user and text columns at their design widths. If the date sample measures
  // 110 pixels and the padding is 18, the fitted 128 wins over the design width of 120.
  const int fitted[ColumnCount] = {metrics.horizontalAdvance(QStringLiteral("0000-00-00")) + padding,
                                   metrics.horizontalAdvance(QStringLiteral("00:00:00 PM")) + padding, 0, 0};
  for (int c = 0; c < ColumnCount; ++c) LogList->setColumnWidth(c, std::max(kLogColumnWidths[c], fitted[c]));
  LogList->setRootIsDecorated(false);
  LogList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LogList->setSelectionBehavior(QAbstractItemView::SelectRows);
  LogList->setAllColumnsShowFocus(true);
  // The view must not sort by itself, since the order comes from the database. With its sorting
  // off, the header sections have to be made clickable explicitly for sectionClicked to arrive.
  LogList->setSortingEnabled(false);
  LogList->header()->setSectionsClickable(true);
  // The grid lines of the cells; a selected row keeps the selection's
  // colours (with an item rule alone its text is drawn in the highlighted
  // text colour on the plain background).
  LogList->setStyleSheet(QStringLiteral(
      "QTreeView::item { border: 1px solid palette(midlight); }"
      "QTreeView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"));
  connect(LogList->header(), &QHeaderView::sectionClicked, this, [this](int column) { LogListColumnClick(column); });
  right->addWidget(LogList, 1);
  body->addLayout(right, 3);
  layout->addLayout(body, 1);

  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  TodayPanel = new QLabel(StatusBar);
  TodayPanel->setAlignment(Qt::AlignCenter);
  TodayPanel->setMinimumWidth(180);
  FilePanel = new QLabel(StatusBar);
  FilePanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  FilePanel->setMinimumWidth(50);
  StatusBar->addWidget(TodayPanel);
  StatusBar->addWidget(FilePanel, 1);
  layout->addWidget(StatusBar);
  TodayPanel->setText(TodayPanelText());
  FilePanel->setText(FilePanelText());

  // Connected only now that the model, the list and the caption used by LogTreeChange exist;
  // SelectToday then causes the first listing.
  connect(LogTree, &QTreeWidget::currentItemChanged, this, [this] { LogTreeChange(); });
  SelectToday();
}

TLogForm::~TLogForm() = default;

QString TLogForm::TodayPanelText() const {
  return QStringLiteral("Today is: %1").arg(QLocale().toString(LogToday(), QLocale::LongFormat));
}

QString TLogForm::FilePanelText() const { return QStringLiteral("Log file: %1").arg(OperationLogFileName()); }

void TLogForm::SelectToday() {
  // Setting the item that is already current emits no change signal, so in that case the list is
  // reloaded by a direct call.
  if (LogTree->currentItem() == Nodes[NodeToday])
    LogTreeChange();
  else
    LogTree->setCurrentItem(Nodes[NodeToday]);  // lists it through the change signal
}

// Compares the current item with the four known nodes and returns -1 when there is no current
// item.
int TLogForm::SelectedNode() const {
  QTreeWidgetItem* item = LogTree->currentItem();
  for (int i = 0; i < 4; ++i)
    if (item && item == Nodes[i]) return i;
  return -1;
}

// Reloads the list from the log file each time it is called. The date is asked anew as well, so
// "today" and "yesterday" follow a change of day while the form is open.
void TLogForm::LogTreeChange() {
  const int node = SelectedNode();
  OperationLogPeriod period;
  if (!LogPeriodOfNode(node, LogToday(), &period)) {
    // Without a valid node both the rows and the caption are emptied, so nothing from the previous
    // period stays visible.
    LogRows->Clear();
    LogPanel->clear();
    return;
  }
  const QString nodeText = Nodes[node]->text(0);
  // The first page of the period, in the order the header shows (as the
  // rows were added until a column is chosen); the list reads on as it
  // scrolls.
  const OperationLogOrder order = sorted_ ? OperationLogModel::OrderOfColumn(sortColumn_, direction_[sortColumn_])
                                          : OperationLogOrder{};
  // A false result means that the log could not be read, whereas a period without entries succeeds
  // with zero rows. The two cases get different captions.
  if (!LogRows->Reset(OperationLogFileName(), period, order)) {
    LogPanel->setText(QString::fromLatin1(kLogListFailed));
    return;
  }
  if (LogRows->rowCount() == 0) {
    LogPanel->setText(QString::fromLatin1(kLogNoRecord).arg(nodeText));
    return;
  }
  // Row 0 exists here because the empty case has already returned.
  LogList->setCurrentIndex(LogRows->index(0, 0));
  LogPanel->setText(QString::fromLatin1(kLogListed).arg(nodeText));
}

int TLogForm::HeaderImage(int column) const {
  return column >= 0 && column < ColumnCount ? images_[column] : NoImage;
}

// The column is not checked here; both calls in LogListColumnClick pass one within range. For
// NoImage the icon stays null, which removes the arrow from the header.
void TLogForm::SetHeaderImage(int column, int image) {
  images_[column] = image;
  QIcon icon;
  if (image == ImageAscending) icon = style()->standardIcon(QStyle::SP_ArrowUp);
  if (image == ImageDescending) icon = style()->standardIcon(QStyle::SP_ArrowDown);
  LogRows->setHeaderData(column, Qt::Horizontal, icon, Qt::DecorationRole);
}

void TLogForm::LogListColumnClick(int column) {
  if (column < 0 || column >= ColumnCount) return;
  // Only a second click on the same column turns its direction round; moving to another column
  // uses the direction that column had last. After two clicks on Time, a click on Date and one
  // more on Time, the Time order is the same as before the visit to Date.
  if (column == sortColumn_) {
    direction_[column] = !direction_[column];
  } else {
    sortColumn_ = column;
    for (int c = 0; c < ColumnCount; ++c) SetHeaderImage(c, NoImage);
  }
  // Set after the loop above, which has cleared the arrows of all columns including this one.
  SetHeaderImage(column, direction_[column] ? ImageAscending : ImageDescending);
  SortList();
}

void TLogForm::SortList() {
  // The database orders the period: the list shows its first page in the
  // new order at once and reads on as it scrolls.  By the moment the index
  // serves it; by user or text the database sorts the period first.
  WaitCursor hourglass;
  // From now on every reload uses the chosen column, including those caused by picking another
  // period or clearing the log.
  sorted_ = true;
  LogTreeChange();
}

// Serves all four sort items despite its name: the menu index equals the column number, so a menu
// choice acts exactly like a click on that header, including the reversal on a repeat.
void TLogForm::SortbyDateClick(int index) { LogListColumnClick(index); }

void TLogForm::ViewMenuPopup() {
  // The ticks are set afresh each time the menu opens, because triggering a checkable item toggles
  // its own tick and a header click does not touch the menu at all.
  for (int i = 0; i < ColumnCount; ++i) SortItems[i]->setChecked(i == sortColumn_);
}

void TLogForm::ClearItemClick() {
  const int answer = PresentMessage(QString::fromLatin1(kLogClearQuestion), QString::fromLatin1(kLogPrompt),
                                    MB_YESNO | MB_ICONEXCLAMATION);
  // Any answer other than Yes, including closing the question, leaves the log as it is.
  if (answer != IDYES) return;
  OperationLogDatabase log(OperationLogFileName());
  // A failed clear is told, and the list shows what the log still holds.
  if (!log.Clear())
    PresentMessage(QString::fromLatin1(kLogClearFailed).arg(log.LastError()), QString::fromLatin1(kLogError),
                   MB_OK | MB_ICONERROR);
  // Reached after success and failure alike, so the list is read again from the file in both
  // cases.
  LogTreeChange();
}

void TLogForm::CloseItemClick() { close(); }

void TLogForm::OperateBtnClick() {
  // Opens the menu 2 pixels below the button's lower edge; popup returns at once, and the chosen
  // action arrives through its own signal.
  OperateMenu->popup(OperateBtn->mapToGlobal(QPoint(0, OperateBtn->height() + 2)));
}

void TLogForm::ViewBtnClick() { ViewMenu->popup(ViewBtn->mapToGlobal(QPoint(0, ViewBtn->height() + 2))); }

// A row outside the model's current range gives an empty list instead of four empty texts.
QStringList TLogForm::RowTexts(int row) const {
  QStringList texts;
  if (row >= 0 && row < LogRows->rowCount())
    for (int c = 0; c < ColumnCount; ++c) texts << LogRows->Text(row, c);
  return texts;
}

int TLogForm::RowCount() const { return LogRows->rowCount(); }

QString TLogForm::PanelText() const { return LogPanel->text(); }
