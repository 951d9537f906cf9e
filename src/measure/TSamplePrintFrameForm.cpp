/*
 * Builds a row of check boxes from the method's print options and keeps at least one of them
 * ticked. The constructor ticks the boxes, falls back to the first if none is set, and then runs
 * the click handler once to bring the enabled states in line. The choice stays in the boxes, where
 * IsItemChecked reads it; nothing is written back to the method.
 */
#include "measure/TSamplePrintFrameForm.h"

#include <QCheckBox>
#include <QGroupBox>

#include "core/Method.h"
#include "widgets/Faces.h"

namespace {

constexpr char _SamplePrintGroup[] = "Print options";

}  // namespace

TSamplePrintFrameForm::TSamplePrintFrameForm(Method& method, QWidget* owner) : QWidget(owner), method_(method) {
  setObjectName(QStringLiteral("SamplePrintFrameForm"));
  setFont(DialogFace(11));
  resize(395, 76);
  GroupBox = new QGroupBox(QLatin1String(_SamplePrintGroup), this);
  GroupBox->setObjectName(QStringLiteral("GroupBox"));
  GroupBox->setGeometry(12, 8, 369, 57);
  const char* names[5] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5"};
  const char* captions[5] = {"IF", "Conc.", "SD", "RSD", "Correction factor"};
  const int lefts[5] = {16, 100, 184, 268, 16};
  for (int i = 0; i < 5; ++i) {
    auto* box = new QCheckBox(QLatin1String(captions[i]), GroupBox);
    box->setObjectName(QLatin1String(names[i]));
    box->setGeometry(lefts[i], 24, i == 4 ? 160 : 80, 20);
    box->setChecked(method_.PrintParams.TableItem[i] != 0);
    // The clicked signal is not sent by setChecked, which is why the constructor calls the handler
    // itself at the end.
    connect(box, &QCheckBox::clicked, this, [this, box] { CheckBox1Click(box); });
    Items.append(box);
  }
  CheckBox1 = Items[0];
  CheckBox2 = Items[1];
  CheckBox3 = Items[2];
  CheckBox4 = Items[3];
  CheckBox5 = Items[4];
  // The correction factor is never printed.
  CheckBox5->setChecked(false);
  CheckBox5->hide();
  bool any = false;
  for (int i = 0; i < 4; ++i) any = any || Items[i]->isChecked();
  if (!any) CheckBox1->setChecked(true);
  CheckBox1Click(CheckBox1);
  SizeCaptionsFromText(this);
}

bool TSamplePrintFrameForm::IsItemChecked(int n) const {
  return n >= 0 && n < Items.size() && Items[n]->isChecked();
}

void TSamplePrintFrameForm::CheckBox1Click(QCheckBox* clicked) {
  // Frees the box that was locked as the last one. With only Conc. ticked it is locked; ticking SD
  // unlocks it, and clearing Conc. then locks SD.
  if (clicked && clicked->isChecked())
    for (QCheckBox* box : Items) box->setEnabled(true);
  int ticked = 0;
  QCheckBox* last = nullptr;
  for (QCheckBox* box : Items)
    if (box->isChecked()) {
      ++ticked;
      last = box;
    }
  if (ticked == 1) {
    last->setChecked(true);
    last->setEnabled(false);
  }
}
