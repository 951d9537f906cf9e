#include "CChildAddDlg.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <algorithm>

#include "ButtonPictures.h"
#include "CComboBoxXP.h"
#include "DialogUnits.h"
#include "AdoConn.h"
#include "BackupCopy.h"
#include "DocumentFolders.h"
#include "DocumentLists.h"
#include "DocumentStatements.h"
#include "SkinButton.h"
#include "foundation/Presenter.h"
#include "foundation/StationFile.h"

CChildAddDlg::CChildAddDlg(const DocumentLists& lists, QWidget* parent) : PageBase(parent), lists_(lists) {
  AddLabel(QStringLiteral("行业类别："), 18, 15, 42, 8);
  AddLabel(QStringLiteral("*"), 197, 15, 8, 8);
  categoryBox_ = new CComboBoxXP(this);
  categoryBox_->setGeometry(PageDu(65, 11, 127, 14));
  AddLabel(QStringLiteral("元素类别："), 237, 15, 42, 8);
  AddLabel(QStringLiteral("*"), 420, 14, 8, 8);
  elementBox_ = new CComboBoxXP(this);
  elementBox_->setGeometry(PageDu(288, 11, 127, 14));
  AddLabel(QStringLiteral("( 星号标注为必填项)"), 473, 11, 72, 8);
  AddLabel(QStringLiteral("关键字    ："), 18, 35, 42, 8);
  keywordsEdit_ = new QLineEdit(this);
  keywordsEdit_->setGeometry(PageDu(65, 32, 350, 14));
  resetButton_ = new SkinButton(QStringLiteral("重置"), this);
  resetButton_->setGeometry(QRect(PageDu(475, 32, 67, 16).topLeft(), QSize(105, 28)));
  resetButton_->SetPictures(ButtonPictures::WideButton(QStringLiteral("重置"), false),
                            ButtonPictures::WideButton(QStringLiteral("重置"), true),
                            ButtonPictures::WideButton(QStringLiteral("重置"), false));
  AddLabel(QStringLiteral("文档路径："), 18, 56, 42, 8);
  AddLabel(QStringLiteral("*"), 453, 56, 8, 8);
  pathEdit_ = new QLineEdit(this);
  pathEdit_->setGeometry(PageDu(65, 52, 350, 14));
  browseButton_ = new SkinButton(QStringLiteral("..."), this);
  browseButton_->setGeometry(QRect(PageDu(421, 52, 26, 16).topLeft(), QSize(40, 28)));
  browseButton_->SetPictures(ButtonPictures::BrowseButton(false), ButtonPictures::BrowseButton(true),
                             ButtonPictures::BrowseButton(false));
  addButton_ = new SkinButton(QStringLiteral("添加"), this);
  addButton_->setGeometry(QRect(PageDu(475, 52, 67, 16).topLeft(), QSize(105, 28)));
  addButton_->SetPictures(ButtonPictures::WideButton(QStringLiteral("添加"), false),
                          ButtonPictures::WideButton(QStringLiteral("添加"), true),
                          ButtonPictures::WideButton(QStringLiteral("添加"), false));
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(PageDu(4, 75, 551, 1).adjusted(0, 0, 0, 1));
  resultLabel_ = new QLabel(this);
  resultLabel_->setGeometry(PageDu(18, 85, 396, 76));
  resultLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  resultLabel_->setTextFormat(Qt::PlainText);
  lists_.FillChoiceBoxes(categoryBox_, elementBox_);
  connect(browseButton_, &SkinButton::clicked, this, &CChildAddDlg::OnBrowse);
  connect(resetButton_, &SkinButton::clicked, this, &CChildAddDlg::OnReset);
  connect(addButton_, &SkinButton::clicked, this, &CChildAddDlg::OnAdd);
}

QString CChildAddDlg::FormatGuid(const QUuid& g) {
  const auto hex = [](unsigned value, int digits, bool upper) {
    QString text = QString::number(value, 16).rightJustified(digits, u'0');
    return upper ? text.toUpper() : text.toLower();
  };
  QString text = u'{' + hex(g.data1, 8, true) + u'-' + hex(g.data2, 4, true) + u'-' + hex(g.data3, 4, false) + u'-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) text += u'-';
    text += hex(g.data4[i], 2, true);
  }
  return text + u'}';
}

QString CChildAddDlg::AddResultText(const QString& category, const QString& element, const QString& fileName,
                                    const QString& backupName) {
  return QStringLiteral("==============================================\n添加结果：\n==============================================\n-- 行业分类   \t: ") + category +
         QStringLiteral(" \n-- 元素分类   \t: ") + element +
         QStringLiteral(" \n-- 文件名     \t: ") + fileName +
         QStringLiteral(" \n-- 备份文件名 \t: ") + backupName +
         QStringLiteral(" \n==============================================\n\t\t\t\t\t                                      SUCCESS!");
}

QString CChildAddDlg::FitClosingLine(const QString& text) const {
  // The summary's closing word comes after a run of tabs and blanks meant
  // to put it at the right: in this label's face and tab stops the run
  // alone is wider than the label.  The word is put at the right edge.
  const int cut = text.lastIndexOf(u'\n') + 1;
  const QString word = text.mid(cut).trimmed();
  const QFontMetrics metrics(resultLabel_->font());
  const int room = resultLabel_->contentsRect().width() - metrics.horizontalAdvance(word);
  const int blanks = std::max(0, room / std::max(1, metrics.horizontalAdvance(u' ')) - 1);
  return text.left(cut) + QString(blanks, u' ') + word;
}

QString CChildAddDlg::NewGuidName(const QString& extension) { return FormatGuid(guidSource_()) + extension; }

QString CChildAddDlg::MissingInput(QWidget** field) const {
  const QString path = pathEdit_->text();
  QWidget* at = nullptr;
  QString why;
  if (categoryBox_->currentIndex() <= 0) {
    at = categoryBox_;
    why = QStringLiteral("请选择行业类别。");
  } else if (elementBox_->currentIndex() <= 0) {
    at = elementBox_;
    why = QStringLiteral("请选择元素类别。");
  } else if (path.isEmpty()) {
    at = pathEdit_;
    why = QStringLiteral("请填写文档路径，或用“...”选择文档。");
  } else if (!QFileInfo::exists(path)) {
    at = pathEdit_;
    why = QStringLiteral("文档路径不存在：%1").arg(path);
  }
  if (field) *field = at;
  return why;
}

bool CChildAddDlg::CanAdd() const { return MissingInput().isEmpty(); }

QString CChildAddDlg::FitLongLines(const QString& text) const {
  // A line wider than the label (a long file name) goes on over as many
  // lines as it needs, indented, so that every character of it shows.
  const QFontMetrics metrics(resultLabel_->font());
  const int room = resultLabel_->contentsRect().width();
  const auto width = [&metrics](const QString& line) {
    return metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 12), Qt::TextExpandTabs, line).width();
  };
  const int blank = std::max(1, metrics.horizontalAdvance(u' '));
  QStringList out;
  for (const QString& line : text.split(u'\n')) {
    const int colon = line.indexOf(QStringLiteral("\t: "));
    const int indentWidth = colon >= 0 ? std::min(width(line.left(colon + 3)), room / 2) : 0;
    const QString indent(indentWidth / blank, u' ');
    QString lead;
    QString rest = line;
    while (rest.size() > 1 && width(lead + rest) > room) {
      // The longest start of the rest that fits after the lead (one
      // character at least).
      int fits = 1;
      for (int low = 1, high = int(rest.size()) - 1; low <= high;) {
        const int mid = (low + high) / 2;
        if (width(lead + rest.left(mid)) <= room) {
          fits = mid;
          low = mid + 1;
        } else {
          high = mid - 1;
        }
      }
      out << lead + rest.left(fits);
      rest = rest.mid(fits);
      lead = indent;
    }
    out << lead + rest;
  }
  return out.join(u'\n');
}

void CChildAddDlg::OnBrowse() {
  const QString chosen = PresentOpenFile(FileDialogRequest{});
  if (!chosen.isEmpty()) pathEdit_->setText(chosen);
}

void CChildAddDlg::OnReset() {
  lists_.FillChoiceBoxes(categoryBox_, elementBox_);
  keywordsEdit_->clear();
  pathEdit_->clear();
}

void CChildAddDlg::OnAdd() {
  // What is missing is named, and the field that wants it takes the focus.
  QWidget* field = nullptr;
  const QString missing = MissingInput(&field);
  if (!missing.isEmpty()) {
    PresentMessage(missing, QStringLiteral("提示"), MB_OK);
    if (field) field->setFocus(Qt::OtherFocusReason);
    return;
  }
  const QString category = categoryBox_->currentText();
  const QString element = elementBox_->currentText();
  const QString path = pathEdit_->text();
  const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
  const int dot = fileName.lastIndexOf(u'.');
  const QString extension = dot >= 0 ? fileName.mid(dot) : QString();
  const QString backupName = NewGuidName(extension);
  const QString backupPath = BackupFolder() + backupName;
  // A large document takes its time: the copy runs off the GUI thread with
  // a progress window and Cancel.  An existing target is never overwritten.
  QString why;
  const BackupCopy::Outcome copied = BackupCopy::Run(this, path, backupPath, &why);
  if (copied == BackupCopy::Outcome::Cancelled) return;
  if (copied != BackupCopy::Outcome::Copied) {
    // In the shared station the reason follows (a planted link is named).
    QString text = QStringLiteral("文件备份失败，请关闭文件后，重试。");
    if (!why.isEmpty() && StationFile::InStation(backupPath)) text += QStringLiteral("\n%1: %2").arg(backupPath, why);
    PresentMessage(text, QStringLiteral("提示"), MB_OK);
    return;
  }
  const int categoryId = lists_.categoryIds.Find(category).value_or(0);
  const int elementId = lists_.elementIds.Find(element).value_or(0);
  // Empty keywords are stored as an empty text, never as NULL.
  const QString keywords = keywordsEdit_->text().isNull() ? QStringLiteral("") : keywordsEdit_->text();
  AdoConn conn;
  const bool inserted = conn.Execute(DocumentStatements::InsertDocument(categoryId, elementId),
                                     {fileName, path, backupName, keywords});
  conn.Close();
  if (!inserted) {
    // No row points at the fresh copy: take it away again.
    StationFile::Remove(backupPath, nullptr);
    PresentMessage(QStringLiteral("插入失败，请重试。"), QStringLiteral("提示"), MB_OK);
    return;
  }
  resultLabel_->setText(FitLongLines(FitClosingLine(AddResultText(category, element, fileName, backupName))));
  // The label grows to its lines in the face in use (its design height
  // holds fewer), so the closing rule and "SUCCESS!" show whole.
  resultLabel_->resize(resultLabel_->width(), std::max(resultLabel_->height(), resultLabel_->sizeHint().height()));
  OnReset();
}
