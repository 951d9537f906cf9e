/*
 * Edits the export flags of the method through four check boxes. Each box carries its flag index
 * as a dynamic property, and TaggedBoxes collects the pairs that LoadOptions and SaveOptions both
 * go through, so neither names a box. The method changes only when SaveOptions runs.
 */
#include "measure/TExportDataForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <iterator>

#include "core/Method.h"

namespace {

constexpr char kTagProperty[] = "Tag";

}  // namespace

TExportDataForm::TExportDataForm(Method& method, QWidget* owner) : QDialog(owner), method_(method) {
  setObjectName(QStringLiteral("ExportDataForm"));
  setWindowTitle(QStringLiteral("Export data settings"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(242, 221);
  ExportGroupBox = new QGroupBox(QStringLiteral("Export data option"), this);
  ExportGroupBox->setObjectName(QStringLiteral("ExportGroupBox"));
  ExportGroupBox->setGeometry(17, 11, 208, 166);
  // Coordinates are given relative to the form and shifted by the group box's origin (17, 11): a
  // top of 34 becomes 23 inside the group.
  auto box = [this](const char* name, const char* caption, int tag, int top) {
    auto* check = new QCheckBox(QString::fromUtf8(caption), ExportGroupBox);
    check->setObjectName(QLatin1String(name));
    // Positions in the form; the group box holds them.
    check->setGeometry(24 - 17, top - 11, 97, 17);
    check->setProperty(kTagProperty, tag);
    return check;
  };
  ExportAbsCheckBox = box("ExportAbsCheckBox", "Export \"IF\"", 0, 34);
  ExportConcCheckBox = box("ExportConcCheckBox", "Export \"Conc.\"", 1, 61);
  ExportSDCheckBox = box("ExportSDCheckBox", "Export \"SD\"", 2, 88);
  ExportRSDCheckBox = box("ExportRSDCheckBox", "Export \"RSD\"", 3, 115);
  AcceptBtn = new QPushButton(QStringLiteral("Apply"), this);
  AcceptBtn->setObjectName(QStringLiteral("AcceptBtn"));
  AcceptBtn->setGeometry(107, 184, 49, 25);
  AcceptBtn->setDefault(true);
  connect(AcceptBtn, &QPushButton::clicked, this, &TExportDataForm::AcceptBtnClick);
  Cancel = new QPushButton(QStringLiteral("Cancel"), this);
  Cancel->setObjectName(QStringLiteral("Cancel"));
  Cancel->setGeometry(176, 184, 49, 25);
  connect(Cancel, &QPushButton::clicked, this, [this] {
    CancelClick();
    reject();
  });
  // Has to come after the boxes are built and tagged, since it finds them through the group box.
  LoadOptions(method_.SystemParams);
}

QList<QPair<QCheckBox*, int>> TExportDataForm::TaggedBoxes() const {
  QList<QPair<QCheckBox*, int>> boxes;
  for (QCheckBox* box : ExportGroupBox->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) {
    // Tells a missing or non-numeric tag from a real 0, as toInt returns 0 for both.
    bool ok = false;
    const int tag = box->property(kTagProperty).toInt(&ok);
    // Keeps the index inside ExportItem, so load and save can use it unchecked.
    if (ok && tag >= 0 && tag < static_cast<int>(std::size(method_.SystemParams.ExportItem))) boxes.append({box, tag});
  }
  return boxes;
}

void TExportDataForm::LoadOptions(const SYSTEM_PARAMS& params) {
  // Any non-zero flag ticks its box, while saving writes back exactly 1 or 0.
  for (const auto& [box, tag] : TaggedBoxes()) box->setChecked(params.ExportItem[tag] != 0);
}

bool TExportDataForm::SaveOptions() {
  for (const auto& [box, tag] : TaggedBoxes()) method_.SystemParams.ExportItem[tag] = box->isChecked() ? 1 : 0;
  return true;
}

void TExportDataForm::AcceptBtnClick() {
  // The dialog stays open if SaveOptions returns false.
  if (SaveOptions()) accept();
}

void TExportDataForm::CancelClick() {}
