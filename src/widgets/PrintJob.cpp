#include "widgets/PrintJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "foundation/StationFile.h"
#include "widgets/ApplicationPrinter.h"

namespace {

constexpr char kPdfTrailer[] = "%%EOF";
constexpr char kNotWholeStr[] = "the file was not written completely";

QString SystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The system's word on writing more to `path` (a full disk, a size limit):
// one byte appended; empty when the write went through.
QString AppendError(const QString& path) {
  std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "ab");
  if (!f) return SystemError();
  errno = 0;
  const bool written = std::fputc('\n', f) != EOF && std::fflush(f) == 0;
  const QString error = written ? QString() : SystemError();
  std::fclose(f);
  return error;
}

}  // namespace

PrintJob::PrintJob(QPrinter& printer) : printer_(printer) {
  if (printer.outputFormat() == QPrinter::PdfFormat) file_ = printer.outputFileName();
}

PrintJob::~PrintJob() { Restore(); }

void PrintJob::Restore() {
  if (!temp_.isEmpty()) {
    printer_.setOutputFileName(file_);
    QFile::remove(temp_);
    temp_.clear();
  }
}

bool PrintJob::Begin(QPainter& painter) {
  if (!file_.isEmpty()) {
    const QFileInfo chosen(file_);
    // The PDF writer opens its file by name.  In the station, where any
    // member of the group could swap a name for a link, it writes into the
    // account's temporary folder instead, and the whole file is copied in
    // at the end without following a link.
    inStation_ = StationFile::InStation(file_);
    const QString folder = inStation_ ? QDir::tempPath() : chosen.absolutePath();
    QTemporaryFile temp(folder + QStringLiteral("/.") + chosen.fileName() + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open()) {
      reason_ = temp.errorString();
      return false;
    }
    temp_ = temp.fileName();
    temp.close();
    printer_.setOutputFileName(temp_);
  }
  if (!painter.begin(&printer_)) {
    Restore();
    return false;
  }
  begun_ = true;
  return true;
}

bool PrintJob::End(QPainter& painter) {
  if (!begun_) return false;
  begun_ = false;
  const bool ended = painter.end() && printer_.printerState() != QPrinter::Error;
  if (file_.isEmpty()) return ended;
  QString reason = ended ? IncompleteReason(temp_) : QStringLiteral("the PDF writer failed");
  if (reason.isEmpty() && inStation_) {
    StationFile::Copy(temp_, file_, true, &reason);
  } else if (reason.isEmpty()) {
    // The temporary file is owner-only: the PDF gets the replaced file's
    // mode, or a new file's under the account's umask.
    struct stat st {};
    const QByteArray target = QFile::encodeName(file_);
    const mode_t mode = ::stat(target.constData(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_mode & 07777
                                                                                     : StationFile::NewFileMode();
    ::chmod(QFile::encodeName(temp_).constData(), mode);
    if (std::rename(QFile::encodeName(temp_).constData(), target.constData()) != 0) reason = SystemError();
  }
  if (reason.isEmpty()) {
    if (inStation_) QFile::remove(temp_);
    temp_.clear();
    printer_.setOutputFileName(file_);
    return true;
  }
  Restore();
  if (&printer_ == &ApplicationPrinter()) RenewApplicationPrinter();
  reason_ = reason;
  return false;
}


void PrintJob::ReportFailure() const { ReportPrintFailure(printer_, reason_); }

QString PrintJob::IncompleteReason(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return file.errorString();
  const qint64 size = file.size();
  if (size > 16) file.seek(size - 16);
  const QByteArray tail = file.readAll();
  file.close();
  if (tail.contains(kPdfTrailer)) return QString();
  const QString error = AppendError(path);
  return error.isEmpty() ? QString::fromLatin1(kNotWholeStr) : error;
}
