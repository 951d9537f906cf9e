#include "DocumentLists.h"

#include <QComboBox>

#include "AdoConn.h"
#include "DatabaseError.h"
#include "DocumentStatements.h"
#include "foundation/Presenter.h"

namespace {
void ReadNamedRows(Recordset& rows, const QString& idColumn, NameIdMap& map) {
  while (!rows.IsEOF()) {
    const QString id = rows.Field(idColumn);
    const QString name = rows.Field(QStringLiteral("name"));
    map.Set(name, LeadingNumber(id));
    rows.MoveNext();
  }
}

void FillBox(QComboBox* box, const NameIdMap& map) {
  if (!box) return;
  box->clear();
  box->addItem(kNothingChosen);
  box->setCurrentIndex(0);
  box->addItems(map.Names());
}
}  // namespace

void DocumentLists::LoadLists() {
  AdoConn conn;
  if (!conn.Connect()) return;
  try {
    ReadNamedRows(conn.OpenRecordset(DocumentStatements::SelectCategories()), QStringLiteral("category_id"),
                  categoryIds);
    ReadNamedRows(conn.OpenRecordset(DocumentStatements::SelectElements()), QStringLiteral("element_id"),
                  elementIds);
  } catch (const DatabaseError& error) {
    conn.Close();
    PresentMessage(error.Text(), kApplicationName, MB_OK);
    return;
  }
  conn.Close();
}

void DocumentLists::FillChoiceBoxes(QComboBox* categoryBox, QComboBox* elementBox) const {
  FillBox(categoryBox, categoryIds);
  FillBox(elementBox, elementIds);
}
