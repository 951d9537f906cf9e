// The diagnosis report of the wizard's last page and its file.
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>

#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "foundation/RunLog.h"
#include "foundation/SafeFile.h"
#include "foundation/TextCodec.h"
#include "service/SelfCheckReport.h"
#include "service/TSelfForm.h"

QString TSelfForm::ReportText() const { return SelfCheckReport::Text(record_); }

void TSelfForm::BuildReport() {
  w_.mmo->clear();
  QFont font = w_.mmo->font();
  font.setPointSize(10);
  w_.mmo->setFont(font);
  w_.mmo->setPlainText(ReportText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QByteArray TSelfForm::ReportBytes() const {
  return TextCodec::ToLocal8(w_.mmo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

bool TSelfForm::SaveReport() {
  FileDialogRequest request;
  request.directory = DataFolder();
  request.filter = QStringLiteral("*.txt");
  request.defaultSuffix = QStringLiteral("txt");
  QString name = PresentSaveFile(request);
  if (name.isEmpty()) return false;
  // The chosen name's extension becomes ".txt".
  const QFileInfo info(name);
  const QString base = info.fileName();
  const int dot = base.lastIndexOf(QLatin1Char('.'));
  name = info.dir().filePath((dot > 0 ? base.left(dot) : base) + QStringLiteral(".txt"));
  QString error;
  if (!SafeFile::Write(name, ReportBytes(), &error)) {
    // The report was not saved: say so and stay on the page (an existing
    // file of that name keeps its content).
    RunLogText(QStringLiteral("Save failed: \"%1\": %2").arg(name, error));
    ShowError(QStringLiteral("The report could not be saved to %1: %2").arg(QDir::toNativeSeparators(name), error));
    return false;
  }
  return true;
}
