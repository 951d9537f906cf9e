// libQeltoExport.so: the writers of the export formats that need outside
// libraries (libxlsxwriter for the workbook, libzip for the parts added to
// the word-processor package).  The program loads it on the first export
// (report/ExportLibrary.h).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <xlsxwriter.h>
#include <zip.h>
#include <cerrno>
#include <cstring>

#include "report/ExportLibrary.h"

namespace {

constexpr char kOdtStylesPart[] = "styles.xml";
constexpr char kOdtManifestPart[] = "META-INF/manifest.xml";

// One part of an open package; false when it is missing or unreadable.
bool ReadOdtPart(zip_t* archive, const char* name, QByteArray* data) {
  // The size from the package directory decides the buffer, so an entry without a known size is
  // refused before it is opened.
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(archive, name, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return false;
  zip_file_t* file = zip_fopen(archive, name, 0);
  if (!file) return false;
  data->resize(static_cast<qsizetype>(stat.size));
  const zip_int64_t read = zip_fread(file, data->data(), stat.size);
  zip_fclose(file);
  // A short read, or the -1 of a failed one, does not equal the size and counts as failure.
  return read == static_cast<zip_int64_t>(stat.size);
}

// Adds or replaces one part; the data must live until the package is closed.
bool PutOdtPart(zip_t* archive, const char* name, const QByteArray& data) {
  // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, not here.
  zip_source_t* source = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
  if (!source) return false;
  // On success the archive takes over the source and frees it; only after a failed add is it still
  // ours to free.
  if (zip_file_add(archive, name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(source);
    return false;
  }
  return true;
}

}  // namespace

// Builds the whole sheet through libxlsxwriter, keeping the first error in result. An error skips
// the remaining columns and cells but still runs on to workbook_close, the one place that frees
// the workbook and its formats.
extern "C" __attribute__((visibility("default"))) bool QeltoExportWriteXlsx(const char* path,
                                                                            const QList<ExportXlsxCell>& cells,
                                                                            const QList<ExportXlsxColumn>& columns,
                                                                            unsigned fillRgb, QString* error) {
  lxw_workbook* workbook = workbook_new(path);
  if (!workbook) {
    if (error) *error = QStringLiteral("the workbook cannot be created");
    return false;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  lxw_format* filled = workbook_add_format(workbook);
  format_set_pattern(filled, LXW_PATTERN_SOLID);
  format_set_bg_color(filled, fillRgb);
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  // One format per number format (plain style: numbers are table cells).
  QMap<QByteArray, lxw_format*> numberFormats;
  const auto numberFormat = [&](const QByteArray& text) {
    // A new key gets a null pointer in the map, and the reference fills that slot. A thousand
    // cells shown as 0.00 therefore share one format, which belongs to the workbook.
    lxw_format*& format = numberFormats[text];
    if (!format) {
      format = workbook_add_format(workbook);
      format_set_num_format(format, text.constData());
    }
    return format;
  };
  // A missing sheet is treated as an error instead of returning here, so that the workbook is
  // still closed.
  lxw_error result = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
  for (const ExportXlsxColumn& c : columns) {
    if (result != LXW_NO_ERROR) break;
    const auto column = static_cast<lxw_col_t>(c.column);
    result = worksheet_set_column(sheet, column, column, c.width, nullptr);
  }
  for (const ExportXlsxCell& cell : cells) {
    if (result != LXW_NO_ERROR) break;
    const auto row = static_cast<lxw_row_t>(cell.row);
    const auto column = static_cast<lxw_col_t>(cell.column);
    if (cell.isNumber) {
      // A number cell takes its look from the number format alone; its text and style are not
      // used.
      result = worksheet_write_number(sheet, row, column, cell.number, numberFormat(cell.numberFormat));
      continue;
    }
    lxw_format* format = cell.style == kExportXlsxFilled ? filled : cell.style == kExportXlsxBold ? bold : nullptr;
    result = worksheet_write_string(sheet, row, column, cell.utf8.constData(), format);
  }
  // Closing always frees the workbook; it writes the file only now.  Its
  // file errors name only the zip step: the system's reason is errno.
  errno = 0;
  const lxw_error closed = workbook_close(workbook);
  // Saved at once, because later calls may change errno.
  const int closeErrno = errno;
  // An earlier column or cell error is the cause worth reporting, so it wins over the result of
  // closing.
  if (result == LXW_NO_ERROR) result = closed;
  if (result != LXW_NO_ERROR) {
    // Only for these errors does errno say more, such as a full disk; the others are described by
    // the library's own text.
    const bool fileError = result == LXW_ERROR_CREATING_XLSX_FILE || result == LXW_ERROR_CREATING_TMPFILE ||
                           result == LXW_ERROR_ZIP_FILE_OPERATION || result == LXW_ERROR_ZIP_PARAMETER_ERROR ||
                           result == LXW_ERROR_ZIP_BAD_ZIP_FILE || result == LXW_ERROR_ZIP_INTERNAL_ERROR ||
                           result == LXW_ERROR_ZIP_FILE_ADD || result == LXW_ERROR_ZIP_CLOSE;
    if (error)
      *error = fileError && closeErrno != 0 ? QString::fromLocal8Bit(std::strerror(closeErrno))
                                             : QString::fromUtf8(lxw_strerror(result));
    // Closing may have written a file even though a cell failed, so the return value decides, not
    // the file's existence.
    return false;
  }
  return true;
}

// Adds the styles part to an existing package and lists it in the manifest. Both parts are only
// queued on the open archive; zip_close writes them together, so a failure before it leaves the
// package as it was.
extern "C" __attribute__((visibility("default"))) bool QeltoExportAddOdtStyles(const char* path,
                                                                               const QByteArray& styles,
                                                                               QString* error) {
  int code = 0;
  zip_t* archive = zip_open(path, 0, &code);
  if (!archive) {
    // Without an archive there is no handle to ask, so the message is made from the open code.
    zip_error_t zipError;
    zip_error_init_with_code(&zipError, code);
    if (error) *error = QString::fromUtf8(zip_error_strerror(&zipError));
    zip_error_fini(&zipError);
    return false;
  }
  QByteArray manifest;
  bool ok = ReadOdtPart(archive, kOdtManifestPart, &manifest);
  // A manifest that already lists the part is kept, so a second call adds no duplicate entry.
  if (ok && !manifest.contains("manifest:full-path=\"styles.xml\"")) {
    // The entry goes just before the closing tag; without that tag nothing is queued.
    const qsizetype end = manifest.lastIndexOf("</manifest:manifest>");
    ok = end >= 0;
    if (ok)
      manifest.insert(end, " <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"styles.xml\"/>\n");
  }
  // From here until zip_close neither byte array may change, since the queued sources point into
  // them.
  ok = ok && PutOdtPart(archive, kOdtStylesPart, styles) && PutOdtPart(archive, kOdtManifestPart, manifest);
  if (!ok) {
    if (error) *error = QString::fromUtf8(zip_strerror(archive));
    zip_discard(archive);
    return false;
  }
  if (zip_close(archive) != 0) {
    if (error) *error = QString::fromUtf8(zip_strerror(archive));
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    zip_discard(archive);
    return false;
  }
  return true;
}
