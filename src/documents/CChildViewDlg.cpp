/*
 * Runs the document search and the commands on a found document. The list is the page's store of
 * results: OnSearch fills it, keeping the save name and the path in hidden columns, and the open,
 * locate, edit and delete commands read what they need back from the row CurrentRow gives them.
 * After an edit or a deletion that took effect, OnSearch runs again, so the list is rebuilt from
 * the database and not patched in place.
 */
#include "CChildViewDlg.h"

#include <QCursor>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QLineEdit>
#include <QTreeWidget>

#include "AdoConn.h"
#include "BackupName.h"
#include "BackupViewCopy.h"
#include "ButtonPictures.h"
#include "CChildEditDlg.h"
#include "DatabaseError.h"
#include "DocumentStatements.h"
#include "IShellOperations.h"
#include "CComboBoxXP.h"
#include "DialogUnits.h"
#include "DocumentLists.h"
#include "SkinButton.h"
#include "foundation/Presenter.h"
#include "foundation/StationFile.h"
#include "widgets/ModalDialogs.h"

// The page keeps a reference to the caller's lists, so they must stay alive as long as the page
// handles commands. The choice boxes are filled here, but no search is run: the list starts empty.
CChildViewDlg::CChildViewDlg(const DocumentLists& lists, QWidget* parent) : PageBase(parent), lists_(lists) {
  AddLabel(QStringLiteral("行业类别："), 18, 15, 42, 8);
  categoryBox_ = new CComboBoxXP(this);
  categoryBox_->setGeometry(PageDu(65, 11, 127, 14));
  AddLabel(QStringLiteral("元素类别："), 237, 15, 42, 8);
  elementBox_ = new CComboBoxXP(this);
  elementBox_->setGeometry(PageDu(288, 11, 127, 14));
  AddLabel(QStringLiteral("关键字    ："), 18, 35, 42, 8);
  keywordsEdit_ = new QLineEdit(this);
  keywordsEdit_->setGeometry(PageDu(65, 32, 350, 14));
  resetButton_ = new SkinButton(QStringLiteral("重置"), this);
  resetButton_->setGeometry(QRect(PageDu(484, 11, 67, 16).topLeft(), QSize(105, 28)));
  resetButton_->SetPictures(ButtonPictures::WideButton(QStringLiteral("重置"), false),
                            ButtonPictures::WideButton(QStringLiteral("重置"), true),
                            ButtonPictures::WideButton(QStringLiteral("重置"), false));
  searchButton_ = new SkinButton(QStringLiteral("检索"), this);
  searchButton_->setGeometry(QRect(PageDu(484, 32, 67, 16).topLeft(), QSize(105, 28)));
  searchButton_->SetPictures(ButtonPictures::WideButton(QStringLiteral("检索"), false),
                             ButtonPictures::WideButton(QStringLiteral("检索"), true),
                             ButtonPictures::WideButton(QStringLiteral("检索"), false));

  list_ = new QTreeWidget(this);
  list_->setGeometry(PageDu(0, 55, 564, 263));
  list_->setRootIsDecorated(false);
  // Several rows can be selected, yet a command acts on one, the topmost selected row.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAllColumnsShowFocus(true);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setColumnCount(kColumns);
  list_->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("行业分类"), QStringLiteral("元素分类"),
                          QStringLiteral("文件名称"), QStringLiteral("关键字"), QString(), QString()});
  // Widths and header labels follow the order of the Column enum; a new column needs an entry in
  // both.
  const int widths[kColumns] = {50, 100, 90, 200, 400, 0, 0};
  for (int c = 0; c < kColumns; ++c) list_->setColumnWidth(c, widths[c]);
  // A hidden column still holds its text, which is how the commands get at the save name and the
  // path.
  list_->setColumnHidden(kSaveName, true);
  list_->setColumnHidden(kPath, true);
  QPalette palette = list_->palette();
  palette.setColor(QPalette::Base, QColor(kBackgroundGrey, kBackgroundGrey, kBackgroundGrey));
  list_->setPalette(palette);
  lists_.FillChoiceBoxes(categoryBox_, elementBox_);
  connect(searchButton_, &SkinButton::clicked, this, &CChildViewDlg::OnSearch);
  connect(resetButton_, &SkinButton::clicked, this, &CChildViewDlg::OnReset);
  // The lambda drops the signal's item and column, because OnOpenDocument works from the
  // selection.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnOpenDocument(); });
  connect(list_, &QWidget::customContextMenuRequested, this, &CChildViewDlg::ShowContextMenu);
}

// Each round takes the text up to the next separator and moves `from` past it; what follows the
// last one is added after the loop, so there is always at least one piece. "a  b" split on a space
// gives "a", "" and "b". The separator must not be empty: it would be found at `from` again and
// again, and the loop would not end.
QStringList CChildViewDlg::SplitText(const QString& text, const QString& separator) {
  QStringList pieces;
  int from = 0;
  for (int at = text.indexOf(separator, from); at >= 0; at = text.indexOf(separator, from)) {
    pieces << text.mid(from, at - from);
    from = at + separator.size();
  }
  pieces << text.mid(from);
  return pieces;
}

QTreeWidgetItem* CChildViewDlg::CurrentRow() const {
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isSelected()) return list_->topLevelItem(i);
  return nullptr;
}

// Rebuilds the list from the filters as they stand now. The old rows are dropped first, so they
// are gone even when the query fails, and any QTreeWidgetItem pointer taken before the call is no
// longer valid.
void CChildViewDlg::OnSearch() {
  list_->clear();
  int categoryId = 0, elementId = 0;
  // Index 0, no choice at all and a name the lists do not know all leave the id at 0, so they give
  // the same search.
  if (categoryBox_->currentIndex() > 0) categoryId = lists_.categoryIds.Find(categoryBox_->currentText()).value_or(0);
  if (elementBox_->currentIndex() > 0) elementId = lists_.elementIds.Find(elementBox_->currentText()).value_or(0);
  const QString keywords = keywordsEdit_->text();
  // SplitText would turn an empty text into one empty piece; the test makes it no pieces at all.
  const QStringList pieces = keywords.isEmpty() ? QStringList() : SplitText(keywords, QStringLiteral(" "));
  const DocumentStatements::Search search = DocumentStatements::SearchDocuments(categoryId, elementId, pieces);
  AdoConn conn;
  // The rows go into the list in one batch, each column looked up once.
  QList<QTreeWidgetItem*> items;
  try {
    Recordset& rows = conn.OpenRecordset(search.sql, search.params);
    if (!rows.IsEOF()) {
      struct Source {
        Column column;
        int field;
      };
      // Each field is paired with its list column, so the order of the entries here is free.
      // Together they cover all seven columns.
      const Source sources[] = {
          {kId, rows.Column(QStringLiteral("id"))},
          {kFileName, rows.Column(QStringLiteral("file_name"))},
          {kPath, rows.Column(QStringLiteral("file_path"))},
          {kSaveName, rows.Column(QStringLiteral("file_save_name"))},
          {kKeywords, rows.Column(QStringLiteral("index_key"))},
          {kElement, rows.Column(QStringLiteral("element_name"))},
          {kCategory, rows.Column(QStringLiteral("category_name"))},
      };
      while (!rows.IsEOF()) {
        QStringList texts(kColumns);
        for (const Source& source : sources) texts[source.column] = rows.Field(source.field);
        // The items have no owner until addTopLevelItems hands them to the list, which is why both
        // the normal path and the catch block call it.
        items.append(new QTreeWidgetItem(texts));
        rows.MoveNext();
      }
    }
    conn.Close();
    list_->addTopLevelItems(items);
  } catch (const DatabaseError& error) {
    // The connection is closed before the message, so it is not held open while the user reads.
    conn.Close();
    // The rows read before the failure stay listed.
    list_->addTopLevelItems(items);
    PresentMessage(error.Text(), kApplicationName, MB_OK);
  }
}

// Resets the filters alone; the rows found earlier stay listed until the next search.
void CChildViewDlg::OnReset() {
  lists_.FillChoiceBoxes(categoryBox_, elementBox_);
  keywordsEdit_->clear();
}

QMenu* CChildViewDlg::CreateContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  connect(menu->addAction(QStringLiteral("查看文档     (&V)")), &QAction::triggered, this, &CChildViewDlg::OnOpenDocument);
  menu->addSeparator();
  connect(menu->addAction(QStringLiteral("打开文件位置 (&O)")), &QAction::triggered, this, &CChildViewDlg::OnOpenLocation);
  menu->addSeparator();
  connect(menu->addAction(QStringLiteral("修改信息     (&E)")), &QAction::triggered, this, &CChildViewDlg::OnEditRecord);
  connect(menu->addAction(QStringLiteral("移除记录     (&D)")), &QAction::triggered, this, &CChildViewDlg::OnDeleteRecord);
  return menu;
}

// The position is not used, as the menu opens at the mouse pointer. exec returns once the menu has
// closed and the chosen command has run, so the menu can be deleted here; otherwise each opening
// would leave one more menu with the page.
void CChildViewDlg::ShowContextMenu(const QPoint&) {
  if (!CurrentRow()) return;
  QMenu* menu = CreateContextMenu(this);
  menu->exec(QCursor::pos());
  delete menu;
}

// Prefers the source file and turns to the backup when that file is gone and the user agrees. A
// row without a path ends the command before any question is asked.
void CChildViewDlg::OnOpenDocument() {
  const QTreeWidgetItem* row = CurrentRow();
  if (!row) return;
  const QString path = row->text(kPath);
  if (path.isEmpty()) return;
  if (QFileInfo::exists(path)) {
    ShellOperations().Open(path);
    return;
  }
  if (PresentMessage(QStringLiteral("源文件已被删除，是否打开备份文件？"), QStringLiteral("询问"), MB_YESNO) != IDYES)
    return;
  const QString backup = BackupPathOf(row->text(kSaveName));
  if (backup.isEmpty()) return;
  QString why;
  // What gets opened is a copy, not the backup itself. An empty result means the copy failed, and
  // `why` then supplies the reason for the message.
  const QString copy = BackupViewCopy(backup, &why);
  if (copy.isEmpty())
    PresentMessage(QStringLiteral("无法打开备份文件！\n") + why, kApplicationName, MB_OK | MB_ICONWARNING);
  else
    ShellOperations().Open(copy);
}

// Follows the same course as OnOpenDocument, but shows the file in its folder, so the backup is
// checked in place and no copy is made.
void CChildViewDlg::OnOpenLocation() {
  const QTreeWidgetItem* row = CurrentRow();
  if (!row) return;
  const QString path = row->text(kPath);
  if (path.isEmpty()) return;
  if (QFileInfo::exists(path)) {
    ShellOperations().ShowInFolder(path);
    return;
  }
  if (PresentMessage(QStringLiteral("源文件已被删除，是否打开备份文件目录？"), QStringLiteral("询问"), MB_YESNO) !=
      IDYES)
    return;
  const QString backup = BackupPathOf(row->text(kSaveName));
  if (backup.isEmpty()) return;
  // In the station a link at the backup's name or on its way is named, not
  // shown.
  const QString refused = StationFile::Check(backup);
  if (!refused.isEmpty())
    PresentMessage(QStringLiteral("无法打开备份文件目录！\n") + refused, kApplicationName, MB_OK | MB_ICONWARNING);
  else
    ShellOperations().ShowInFolder(backup);
}

// The dialog starts from the texts in the list row, not from a fresh read of the database.
void CChildViewDlg::OnEditRecord() {
  const QTreeWidgetItem* row = CurrentRow();
  if (!row) return;
  CChildEditDlg dialog(lists_, LeadingNumber(row->text(kId)), row->text(kCategory), row->text(kElement),
                       row->text(kKeywords), window());
  ShowModal(dialog);
  // The new search uses the current filters, so a document whose new category or keywords no
  // longer match them drops out of the list.
  if (dialog.Updated()) OnSearch();
}

void CChildViewDlg::OnDeleteRecord() {
  const QTreeWidgetItem* row = CurrentRow();
  if (!row) return;
  if (PresentMessage(QStringLiteral("是否删除记录和备份文件(放入回收站)？"), QStringLiteral("询问"), MB_YESNO) != IDYES)
    return;
  // The id is copied out now because the OnSearch call below deletes the row's item.
  const int id = LeadingNumber(row->text(kId));
  // The row goes first; its backup goes to the trash only once the row is
  // gone, so no row is left pointing at a trashed file.
  QString backup;
  bool deleted = false;
  AdoConn conn;
  try {
    // The backup's name has to be read before the delete, since it is stored in the record that is
    // about to go.
    Recordset& rows = conn.OpenRecordset(DocumentStatements::SelectBackupName(id));
    if (!rows.IsEOF()) backup = BackupPathOf(rows.Field(QStringLiteral("file_save_name")));
    deleted = conn.Execute(DocumentStatements::DeleteDocument(id));
    // A delete the database refused (a read-only file, a lock) keeps the
    // row and its backup: say so, and touch no file.
    if (!deleted)
      PresentMessage(QStringLiteral("删除记录失败，记录和备份文件均未改动。\n%1").arg(conn.LastError()),
                     kApplicationName, MB_OK | MB_ICONSTOP);
    conn.Close();
  } catch (const DatabaseError& error) {
    conn.Close();
    PresentMessage(error.Text(), kApplicationName, MB_OK);
  }
  // An exception before Execute returned also leaves `deleted` false, so the backup stays where it
  // is.
  if (!deleted) return;
  OnSearch();
  // The trash is reached by the backup's name: in the station a link at it
  // or on its way is refused (and named) rather than its target trashed.
  const QString refused = backup.isEmpty() ? QString() : StationFile::Check(backup);
  // The tests run from left to right, so MoveToTrash is called only with a known name that was not
  // refused. By now the record is gone, so each of the three failures asks the user to remove the
  // file by hand.
  if (backup.isEmpty() || !refused.isEmpty() || !ShellOperations().MoveToTrash(backup))
    PresentMessage(QStringLiteral("删除备份文件出现错误，请您手动删除！") +
                       (refused.isEmpty() ? QString() : QStringLiteral("\n") + refused),
                   kApplicationName, MB_OK);
}
