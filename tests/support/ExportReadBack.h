#pragma once
// Reading back what the exports write: the busy texts and gauge of the main
// window, the cells of a spreadsheet (through python3-openpyxl) and the
// paragraphs and tables of a word-processor package (through libzip).
#include <QCursor>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>
#include <QtDebug>
#include <algorithm>
#include <zip.h>

#include "core/IMainWindowPanels.h"

// Every busy text and gauge change, and the cursor at each of them (the
// panels an export or a page is given).
class RecordingPanels : public IMainWindowPanels {
 public:
  void ShowBusy(const QString& text, bool, int) override {
    busy << text;
    hourglass << (QGuiApplication::overrideCursor() &&
                  QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
  }
  void ShowProgress(int maximum, int position) override {
    max = maximum;
    positions << position;
    maxima << maximum;
  }
  void ShowProgressPosition(int position) override { positions << position; }
  QStringList busy;
  QList<bool> hourglass;
  QList<int> positions, maxima;
  int max = -1;
};

// The cells of the first sheet as rows of strings (null cells as "", a
// number shown with the decimals of its number format, as a spreadsheet
// shows it), with the fill colour, the value type and the number format of
// each non-empty cell.
struct Sheet {
  QList<QStringList> rows;  // rows[0] is sheet row 1
  QMap<QString, QString> fills;  // "A3" -> "FFF0F0F0"
  QMap<QString, QString> types;  // "A4" -> "s" (string) or "n" (number)
  QMap<QString, QString> formats;  // "D4" -> "0.0000"
  QStringList bolds;             // "A3" for every bold cell
  QMap<QString, double> widths;  // "B" -> width of a column that has its own
  int sheets = 0;
  QString Cell(int row, int column) const {
    if (row < 1 || row > rows.size()) return {};
    const QStringList& r = rows[row - 1];
    return column >= 1 && column <= r.size() ? r[column - 1] : QString();
  }
};

inline Sheet ReadXlsx(const QString& path) {
  static const char* script = R"(
import json, re, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows, fills, types, bolds, formats = [], {}, {}, [], {}
def shown(c):
    if c.value is None:
        return ""
    if c.data_type != "n":
        return str(c.value)
    m = re.fullmatch(r"0(?:\.(0+))?(E\+00)?", c.number_format)
    if not m:
        return repr(c.value)
    decimals = len(m.group(1) or "")
    return ("{:.%d%s}" % (decimals, "E" if m.group(2) else "f")).format(c.value)
for row in ws.iter_rows(min_row=1, max_row=ws.max_row):
    rows.append([shown(c) for c in row])
    for c in row:
        if c.value is not None:
            formats[c.coordinate] = c.number_format
        if c.fill is not None and c.fill.fill_type == "solid":
            fills[c.coordinate] = str(c.fill.fgColor.rgb)
        if c.value is not None:
            types[c.coordinate] = c.data_type
            if c.font is not None and c.font.b:
                bolds.append(c.coordinate)
widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
print(json.dumps({"sheets": len(wb.worksheets), "rows": rows, "fills": fills, "types": types, "bolds": bolds,
                  "widths": widths, "formats": formats}))
)";
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
  Sheet sheet;
  if (!python.waitForFinished(60000) || python.exitCode() != 0) {
    qWarning() << python.readAllStandardError();
    return sheet;
  }
  const QJsonObject o = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  sheet.sheets = o["sheets"].toInt();
  for (const QJsonValue& row : o["rows"].toArray()) {
    QStringList cells;
    for (const QJsonValue& c : row.toArray()) cells << c.toString();
    sheet.rows << cells;
  }
  const QJsonObject fills = o["fills"].toObject();
  for (auto it = fills.begin(); it != fills.end(); ++it) sheet.fills[it.key()] = it.value().toString();
  const QJsonObject types = o["types"].toObject();
  for (auto it = types.begin(); it != types.end(); ++it) sheet.types[it.key()] = it.value().toString();
  const QJsonObject formats = o["formats"].toObject();
  for (auto it = formats.begin(); it != formats.end(); ++it) sheet.formats[it.key()] = it.value().toString();
  for (const QJsonValue& cell : o["bolds"].toArray()) sheet.bolds << cell.toString();
  const QJsonObject widths = o["widths"].toObject();
  for (auto it = widths.begin(); it != widths.end(); ++it) sheet.widths[it.key()] = it.value().toDouble();
  return sheet;
}

inline QByteArray ZipPart(const QString& path, const char* name) {
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
  if (!archive) return {};
  QByteArray data;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(archive, name, 0, &st) == 0) {
    if (zip_file_t* f = zip_fopen(archive, name, 0)) {
      data.resize(static_cast<qsizetype>(st.size));
      if (zip_fread(f, data.data(), st.size) != static_cast<zip_int64_t>(st.size)) data.clear();
      zip_fclose(f);
    }
  }
  zip_close(archive);
  return data;
}

// A paragraph or a table cell of the document with its text and whether
// all of its text is bold, and the largest font size in it.
struct OdtText {
  QString text;
  bool bold = false;
  double points = 0;
};
struct OdtDocument {
  QList<OdtText> paragraphs;           // outside the table, in order
  QList<QList<OdtText>> tableRows;     // the table's cells
  int tables = 0;
  int paragraphsBeforeTable = -1;
  QString orientation;                 // of the page layout in styles.xml
  QString asianLanguage;               // of the default paragraph style ("zh-CN")
  bool manifestHasStyles = false;
  bool mimetypeFirst = false;
};

inline OdtDocument ReadOdt(const QString& path) {
  OdtDocument doc;
  struct Style { bool bold = false; double points = 0; };
  QMap<QString, Style> styles;  // text and paragraph styles by name
  QXmlStreamReader xml(ZipPart(path, "content.xml"));
  QString styleName;
  // The open text run: styles in effect, from outer to inner element.
  QList<Style> stack;
  OdtText current;
  bool inText = false, boldSeen = false, plainSeen = false;
  bool inTable = false;
  const auto finish = [&](bool cell) {
    current.bold = boldSeen && !plainSeen;
    if (cell) doc.tableRows.last() << current;
    else doc.paragraphs << current;
    current = {};
    inText = false;
  };
  while (!xml.atEnd()) {
    xml.readNext();
    const QStringView name = xml.name();
    if (xml.isStartElement()) {
      const auto a = xml.attributes();
      if (name == u"style") {
        styleName = a.value("style:name").toString();
        styles[styleName] = {};
      } else if (name == u"text-properties" && !styleName.isEmpty()) {
        if (a.value("fo:font-weight") == u"bold" || a.value("fo:font-weight").toInt() >= 600) styles[styleName].bold = true;
        if (a.hasAttribute("fo:font-size")) styles[styleName].points = a.value("fo:font-size").toString().remove("pt").toDouble();
      } else if (name == u"table") {
        ++doc.tables;
        inTable = true;
        if (doc.paragraphsBeforeTable < 0) doc.paragraphsBeforeTable = static_cast<int>(doc.paragraphs.size());
      } else if (name == u"table-row") {
        doc.tableRows << QList<OdtText>();
      } else if (name == u"s" && inText) {
        // A run of spaces after the first: <text:s text:c="n"/>.
        const int count = a.hasAttribute("text:c") ? a.value("text:c").toInt() : 1;
        current.text += QString(count, u' ');
      } else if (name == u"p" || name == u"span") {
        if (name == u"p") { inText = true; boldSeen = plainSeen = false; stack.clear(); }
        stack << styles.value(a.value("text:style-name").toString());
      }
    } else if (xml.isEndElement()) {
      if (name == u"style") styleName.clear();
      else if (name == u"table") inTable = false;
      else if (name == u"span") stack.removeLast();
      else if (name == u"p") finish(inTable);
    } else if (xml.isCharacters() && inText && !xml.isWhitespace()) {
      current.text += xml.text();
      bool bold = false;
      double points = 0;
      for (const Style& s : stack) {
        bold = bold || s.bold;
        if (s.points > 0) points = s.points;
      }
      (bold ? boldSeen : plainSeen) = true;
      current.points = std::max(current.points, points);
    }
  }
  QXmlStreamReader styleXml(ZipPart(path, "styles.xml"));
  while (!styleXml.atEnd()) {
    if (styleXml.readNext() != QXmlStreamReader::StartElement) continue;
    if (styleXml.name() == u"page-layout-properties")
      doc.orientation = styleXml.attributes().value("style:print-orientation").toString();
    if (styleXml.name() == u"text-properties" && styleXml.attributes().hasAttribute("style:language-asian"))
      doc.asianLanguage = styleXml.attributes().value("style:language-asian").toString() + '-' +
                          styleXml.attributes().value("style:country-asian").toString();
  }
  doc.manifestHasStyles = ZipPart(path, "META-INF/manifest.xml").contains("manifest:full-path=\"styles.xml\"");
  int code = 0;
  if (zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code)) {
    const char* first = zip_get_name(archive, 0, 0);
    doc.mimetypeFirst = first && QByteArray(first) == "mimetype";
    zip_close(archive);
  }
  return doc;
}

