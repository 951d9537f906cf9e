// "Export data settings": the boxes bound to the export flags by their
// Tag, Apply storing and Cancel not, and the flags kept in the settings
// file.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSize>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "foundation/Constants.h"
#include "measure/TExportDataForm.h"
#include "support/FreshState.h"

namespace {

// Writes from flag 0 upwards without a bounds check, so the list must not be longer than
// ExportItem. A shorter list leaves the remaining flags as they were.
void SetFlags(Method& method, std::initializer_list<int> flags) {
  int k = 0;
  for (int f : flags) method.SystemParams.ExportItem[k++] = static_cast<uint8_t>(f);
}

// Widened to int so that the flags compare with plain number lists.
QList<int> Flags(const Method& method) {
  QList<int> flags;
  for (uint8_t f : method.SystemParams.ExportItem) flags << f;
  return flags;
}

}  // namespace

class tst_ExportDataForm : public QObject, public PerCaseState {
  Q_OBJECT

 private slots:
  void init() {
    NewState();
  }
  void cleanup() {
    FreeState();
  }
  void boxesFollowTheFlagsByTag() {
    // Alternating flags make neighbouring boxes differ, so a box bound to the flag next to its own
    // is noticed.
    SetFlags(*method_, {1, 0, 1, 0, 1});
    TExportDataForm form(*method_);
    QCOMPARE(form.windowTitle(), QStringLiteral("Export data settings"));
    QCOMPARE(form.size(), QSize(242, 221));
    QCOMPARE(form.ExportGroupBox->title(), QStringLiteral("Export data option"));
    const QList<QCheckBox*> boxes{form.ExportAbsCheckBox, form.ExportConcCheckBox, form.ExportSDCheckBox,
                                  form.ExportRSDCheckBox};
    const QStringList captions{"Export \"IF\"", "Export \"Conc.\"", "Export \"SD\"", "Export \"RSD\""};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(boxes[i]->property("Tag").toInt(), i);
      QCOMPARE(boxes[i]->text(), captions[i]);
      QCOMPARE(boxes[i]->parentWidget(), form.ExportGroupBox);
      QCOMPARE(boxes[i]->isChecked(), i % 2 == 0);
    }
    // Another record loads into the same boxes.
    SYSTEM_PARAMS other;
    // Only flag 3 is set, the reverse of what the first and last box showed before, so both have
    // to change on loading.
    for (uint8_t& f : other.ExportItem) f = 0;
    other.ExportItem[3] = 1;
    form.LoadOptions(other);
    QCOMPARE(form.ExportAbsCheckBox->isChecked(), false);
    QCOMPARE(form.ExportRSDCheckBox->isChecked(), true);
    // A box is bound by its Tag, not by its name.
    form.ExportSDCheckBox->setProperty("Tag", 0);
    form.ExportAbsCheckBox->setProperty("Tag", 2);
    // The previous load left both boxes unchecked. Flags 0 and 2 of the method are 1, so with the
    // swapped tags both must come back checked.
    form.LoadOptions(method_->SystemParams);
    QVERIFY(form.ExportSDCheckBox->isChecked() && form.ExportAbsCheckBox->isChecked());
  }

  void applyStoresCancelDoesNot() {
    SetFlags(*method_, {1, 1, 1, 1, 1});
    {
      TExportDataForm form(*method_);
      form.ExportAbsCheckBox->click();
      form.ExportSDCheckBox->click();
      form.Cancel->click();
      QCOMPARE(form.result(), int(QDialog::Rejected));
      QCOMPARE(Flags(*method_), (QList<int>{1, 1, 1, 1, 1}));
    }
    // A new form starts from the flags that Cancel left alone, all 1. The two clicks therefore
    // clear flags 0 and 2, and Apply gives 0, 1, 0, 1, 1.
    TExportDataForm form(*method_);
    form.ExportAbsCheckBox->click();
    form.ExportSDCheckBox->click();
    form.AcceptBtn->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // Flag 4 has no box and keeps its value.
    QCOMPARE(Flags(*method_), (QList<int>{0, 1, 0, 1, 1}));
  }

  // ExportItem_0..3 go to the settings file and come back.
  void flagsSurviveTheSettingsFile() {
    QTemporaryDir dir;
    // Must come before saving, so that the settings file is written to the temporary folder.
    SetProgramFolder(dir.path());
    SetFlags(*method_, {0, 1, 1, 0, 1});
    QString error;
    QVERIFY2(SaveSettings(*method_, *measurement_, &error), qPrintable(error));
    // Every flag is the opposite of the one saved, so a flag that loading fails to restore cannot
    // pass by chance.
    SetFlags(*method_, {1, 0, 0, 1, 0});
    LoadSettings(*method_, *measurement_, *session_);
    QCOMPARE(Flags(*method_), (QList<int>{0, 1, 1, 0, 1}));
    TExportDataForm form(*method_);
    QVERIFY(!form.ExportAbsCheckBox->isChecked() && form.ExportConcCheckBox->isChecked());
    // The temporary folder is deleted together with dir when the slot ends, so the program must
    // stop pointing to it first.
    SetProgramFolder(QString());
  }
};

// The form is a widget and needs the full application object that this macro creates.
QTEST_MAIN(tst_ExportDataForm)
#include "tst_ExportDataForm.moc"
