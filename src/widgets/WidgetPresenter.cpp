/*
 * Answers the program's message box, file and print requests with modal Qt dialogs and translates
 * between Win32-style codes and Qt's. Each call builds its dialog on the stack and blocks until
 * the user answers, so no state stays behind between calls. The request's filter numbers count
 * from 1, while Qt's list counts from 0.
 */
#include "widgets/WidgetPresenter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The extension of a filter's first pattern: "Text File (*.txt)" -> "txt".
QString FilterSuffix(const QString& filter) {
  // A pattern without a plain extension, such as "*" or "*.*", does not match and gives an empty
  // suffix.
  static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
  const QRegularExpressionMatch match = pattern.match(filter);
  return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

void InstallWidgetPresenter() {
  // The static object lives until the program exits, so the pointer handed over stays valid; a
  // repeated call passes the same one.
  static WidgetPresenter presenter;
  SetDefaultPresenter(&presenter);
}

int WidgetPresenter::MessageBox(const QString& text, const QString& caption, unsigned style) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(caption);
  QString shown = text;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  box.setText(shown);
  // The icon sits in bits 4 to 7 of the style and the button set in bits 0 to 3, so each is masked
  // out before comparing.
  switch (style & 0xF0) {
    case MB_ICONSTOP: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  struct Choice { QMessageBox::StandardButton button; int id; };
  QList<Choice> choices;
  switch (style & 0x0F) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNOCANCEL:
      choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
  }
  for (const auto& c : choices) box.addButton(c.button);
  int defaultIndex = 0;
  if (style & MB_DEFBUTTON2) defaultIndex = 1;
  if (style & MB_DEFBUTTON3) defaultIndex = 2;
  // A default beyond the buttons present is ignored: MB_DEFBUTTON3 with MB_YESNO gives index 2 of
  // 2 choices, and Qt picks the default.
  if (defaultIndex < choices.size()) box.setDefaultButton(choices[defaultIndex].button);
  box.exec();
  const auto clicked = box.standardButton(box.clickedButton());
  for (const auto& c : choices)
    if (c.button == clicked) return c.id;
  // Closed with Esc or the title bar: Cancel where there is one, else the only button.
  for (const auto& c : choices)
    if (c.id == IDCANCEL) return IDCANCEL;
  // Yes/No without Cancel counts as No when no button was clicked.
  return choices.size() == 1 ? IDOK : IDNO;
}

QString WidgetPresenter::GetOpenFileName(const FileDialogRequest& r) {
  QString start = r.directory;
  if (!r.fileName.isEmpty()) start = QDir(r.directory).filePath(r.fileName);
  return QFileDialog::getOpenFileName(QApplication::activeWindow(), r.caption, start, r.filter);
}

QString WidgetPresenter::GetSaveFileName(const FileDialogRequest& r, int* chosenFilter) {
  QFileDialog dialog(QApplication::activeWindow(), r.caption, r.directory, r.filter);
  dialog.setObjectName(QStringLiteral("SaveFileDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  const QStringList filters = dialog.nameFilters();
  // filterIndex 2 selects filters[1]; an index out of range, such as 0, leaves the dialog's own
  // selection.
  if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dialog.selectNameFilter(filters[r.filterIndex - 1]);
  if (!r.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(r.defaultSuffix);
  if (r.suffixFollowsFilter) {
    const auto follow = [&dialog](const QString& filter) {
      const QString suffix = FilterSuffix(filter);
      if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
    };
    // Called once by hand for the filter selected at the start; the signal covers later changes. A
    // suffix found here replaces defaultSuffix, and a filter without one keeps the last suffix.
    follow(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
  }
  if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // Gives the 1-based filter number, or 0 if the filter is not in the list. After a cancel
  // *chosenFilter is left untouched.
  if (chosenFilter) *chosenFilter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return dialog.selectedFiles().first();
}

bool WidgetPresenter::PrintDialog(QPrinter* printer) {
  QPrintDialog dialog(printer, QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}
