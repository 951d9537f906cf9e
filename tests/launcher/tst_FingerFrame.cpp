// The fingerprint enrolment dialog against the real fingerprint control on a
// reader folder fed with generated presses.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSize>
#include <QStringLiteral>
#include <QTest>

#include "launcherui/TFingerFrame.h"
#include "support/ReaderFixture.h"
#include "support/ScriptedPresenter.h"

using namespace fingerprint_test;

namespace {
QImage Box(const TFingerFrame& dialog, int index) { return dialog.ImageBox(index)->pixmap().toImage(); }
bool Blank(const QImage& box) { return box.pixelColor(42, 42) == QColor(Qt::white) && box.pixelColor(30, 50) == QColor(Qt::white); }
}  // namespace

class TestFingerFrame : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(reader_.SetUp()); }

  void cleanup() {
    presenter_.Clear();
    reader_.InstallDriver();
  }

  // Three accepted presses fill boxes 1 to 3; a rejected press is drawn
  // where the next one will be; later presses change only the status line.
  void enrolment() {
    TFingerFrame dialog;
    dialog.FUserName = QStringLiteral("alice");
    QCOMPARE(dialog.size(), QSize(406, 194));
    QCOMPARE(dialog.windowTitle(), LangText("uic03"));
    dialog.show();
    QCOMPARE(dialog.Username->text(), QStringLiteral("(alice)"));
    QCOMPARE(dialog.msg->text(), LangText("langc03"));
    QSignalSpy features(dialog.Engine(), &FingerprintEngine::OnFeatureInfo);
    QSignalSpy enrolled(dialog.Engine(), &FingerprintEngine::OnEnroll);
    const QString accepted = LangText("langc10") + LangText("langc05");
    const QString rejected = LangText("langc10") + LangText("langc06");
    auto left = [](int n) { return LangText("langc08") + QString::number(n) + LangText("langc09"); };

    QVERIFY(reader_.DropBlank());
    QTRY_COMPARE_WITH_TIMEOUT(features.size(), 1, 30000);
    QCOMPARE(dialog.msg->text(), left(2) + rejected);
    QCOMPARE(dialog.FPressIndex, 1);
    const QImage blankPress = Box(dialog, 1);
    QVERIFY(!Blank(blankPress));  // drawn, in the box the next press uses
    QVERIFY(Blank(Box(dialog, 2)));

    int expectedFeatures = 1;
    for (int k = 0; k < 3; ++k) {
      if (k == 1) {
        // Another finger between the presses: refused with the retry text.
        QVERIFY(reader_.Drop(2, 1));
        ++expectedFeatures;
        QTRY_COMPARE_WITH_TIMEOUT(features.size(), expectedFeatures, 30000);
        QCOMPARE(dialog.msg->text(), left(1) + rejected);
        QCOMPARE(dialog.FPressIndex, 2);
      }
      QVERIFY(reader_.Drop(1, k));
      ++expectedFeatures;
      QTRY_COMPARE_WITH_TIMEOUT(features.size(), expectedFeatures, 30000);
      QCOMPARE(dialog.FPressIndex, k + 2);
      QVERIFY(!Blank(Box(dialog, k + 1)));
      if (k < 2) {
        QCOMPARE(dialog.msg->text(), left(2 - k) + accepted);
        QVERIFY(Blank(Box(dialog, k + 2)));
      }
    }
    QVERIFY(Box(dialog, 1) != blankPress);  // the accepted press drew over it
    QTRY_COMPARE_WITH_TIMEOUT(enrolled.size(), 1, 30000);
    QCOMPARE(dialog.msg->text(), LangText("langc07"));
    const QByteArray text = dialog.FTemplate;
    QVERIFY(!text.isEmpty() && text.size() <= 1539);
    QVERIFY(!dialog.Engine()->DecodeTemplate1(text).isEmpty());

    // A press after the third: its image goes nowhere.  Our control ends
    // the enrolment at three accepted presses; a control that asks for more
    // keeps reporting the presses' quality, which still sets the line.
    const QImage boxes[] = {Box(dialog, 1), Box(dialog, 2), Box(dialog, 3)};
    QSignalSpy images(dialog.Engine(), &FingerprintEngine::OnImageReceived);
    QVERIFY(reader_.Drop(2, 1));
    QTRY_COMPARE_WITH_TIMEOUT(images.size(), 1, 30000);
    for (int k = 0; k < 3; ++k) QCOMPARE(Box(dialog, k + 1), boxes[k]);
    emit dialog.Engine()->OnFeatureInfo(1);
    QCOMPARE(dialog.msg->text(), rejected);
    emit dialog.Engine()->OnFeatureInfo(0);
    QCOMPARE(dialog.msg->text(), accepted);
    emit dialog.Engine()->OnImageReceived(true);
    for (int k = 0; k < 3; ++k) QCOMPARE(Box(dialog, k + 1), boxes[k]);
    QCOMPARE(dialog.FTemplate, text);

    // Closed by the border: the template is still handed back.
    dialog.close();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.FTemplate, text);
    QVERIFY(presenter_.Texts().isEmpty());
  }

  void readerMissing() {
    {
      ReaderFixture::RemoveDriver();
      TFingerFrame dialog;
      dialog.show();
      QCOMPARE(dialog.msg->text(), LangText("langc01"));
      dialog.btnOK->click();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QVERIFY(dialog.FTemplate.isEmpty());
      QVERIFY(presenter_.Texts().isEmpty());
    }
    {
      reader_.InstallDriver(reader_.Path("no-reader"));
      TFingerFrame dialog;
      dialog.show();
      QCOMPARE(presenter_.Texts(), QStringList{LangText("langc02")});
      QVERIFY(dialog.msg->text().isEmpty());
      dialog.close();
      QVERIFY(dialog.FTemplate.isEmpty());
    }
  }

 private:
  ReaderFixture reader_;
  ScriptedPresenter presenter_;
};

QTEST_MAIN(TestFingerFrame)
#include "tst_FingerFrame.moc"
