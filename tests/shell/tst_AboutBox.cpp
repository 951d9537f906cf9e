// The about box: its two heights, the version and date lines, the serial
// number line offline and against the simulator, the banner by locale, and
// a fresh form for every use.
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/Constants.h"
#include "link/LinkFixture.h"
#include "widgets/ModalDialogs.h"
#include "shell/ServiceCommands.h"
#include "shell/TLoginForm.h"
#include "support/FreshState.h"

class TestAboutBox : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() {
    SetModalRunner({});
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  }

  void constructionShowsVersionAndDateOnly() {
    FreshState state;
    auto& [method, measurement, session] = state;
    Instrument instrument(method, measurement, session);
    TLoginForm form(instrument, method);
    QCOMPARE(form.width(), TLoginForm::kClientWidth);
    QCOMPARE(form.height(), TLoginForm::kShortHeight);
    QVERIFY(form.VerLabel->text().startsWith(QStringLiteral("Version ")));
    QVERIFY(QRegularExpression(QStringLiteral("^Updating date : \\d{4}\\.\\d{2}\\.\\d{2}$"))
                .match(form.DateLabel->text())
                .hasMatch());
    QVERIFY(form.CloseBtn->isHidden());
    QVERIFY(form.IconImage->isHidden());
  }

  void versionText() {
    QTemporaryDir root;
    const QString program = root.filePath(QStringLiteral("Software/Qelto/"));
    QVERIFY(QDir().mkpath(program));
    QCOMPARE(TLoginForm::VersionText(false, program), QStringLiteral("Unknown"));
    // Without a build information file the program's own version, where
    // the box used to read "Version 0".
    QCOMPARE(TLoginForm::VersionText(true, program), QStringLiteral("3.0.0"));
    QFile build(root.filePath(QStringLiteral("Build.txt")));
    QVERIFY(build.open(QIODevice::WriteOnly));
    build.write("[SVN_VERSION]\r\nVER=4711\r\n");
    build.close();
    QCOMPARE(TLoginForm::VersionText(true, program), QStringLiteral("4711"));
  }

  // The version and date lines are as wide as their texts and end inside
  // the form (the date used to be clipped); the staged tree carries the
  // build information file.
  void textsFitTheForm() {
    FreshState state;
    auto& [method, measurement, session] = state;
    Instrument instrument(method, measurement, session);
    TLoginForm form(instrument, method);
    for (QLabel* label : {form.VerLabel, form.DateLabel}) {
      QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
      QVERIFY(label->geometry().right() < TLoginForm::kClientWidth);
      QVERIFY(label->x() > 100);
    }
    QVERIFY(QFile::exists(QStringLiteral(QELTO_STAGE_DIR "/Build.txt")));
    // QELTO_ABOUT_PNG=<file> keeps a picture of the box for a look.
    if (qEnvironmentVariableIsSet("QELTO_ABOUT_PNG")) {
      form.PrepareAbout();
      form.grab().save(qEnvironmentVariable("QELTO_ABOUT_PNG"));
    }
  }

  void dateTextOfMissingFileIsUnknown() {
    QCOMPARE(TLoginForm::DateText(QStringLiteral("/nonexistent/program")), QStringLiteral("Unknown"));
  }

  void offlineShowsUnknownSerial() {
    FreshState state;
    auto& [method, measurement, session] = state;
    Instrument instrument(method, measurement, session);  // not connected
    TLoginForm form(instrument, method);
    form.PrepareAbout();
    QCOMPARE(form.windowTitle(), QStringLiteral("About"));
    QCOMPARE(form.MsgLabel->text(), QStringLiteral("S/N: Unknown"));
    QCOMPARE(form.height(), TLoginForm::kAboutHeight);
    QVERIFY(!form.CloseBtn->isHidden());
    QVERIFY(!form.IconImage->isHidden());
  }

  void serialNumberFromInstrument() {
    FreshState state;
    auto& [method, measurement, session] = state;
    LinkFixture link(1.0);
    link.UseState(method, measurement, session);
    QVERIFY(link.Start());
    method.ReportInfo.SetInstNum(QStringLiteral("before"));
    TLoginForm form(link.Get(), method);
    form.PrepareAbout();
    // The frame asked for the serial number with time byte 10.
    QTRY_VERIFY(!link.Sim().Received().isEmpty());
    const QStringList frames = link.Sim().Received();
    QVERIFY2(frames.last().startsWith(QStringLiteral("01 FF 27 00 00 00 00 00 00 00 0A")),
             qPrintable(frames.last()));
    // The reply's instrument number is shown as it stands, without prefix
    // (the request reaching the simulator does not mean its reply is handled).
    QTRY_VERIFY(form.MsgLabel->text() != QStringLiteral("before"));
    QCOMPARE(form.MsgLabel->text(), method.ReportInfo.GetInstNum());
    QVERIFY(!form.MsgLabel->text().startsWith(QStringLiteral("S/N")));
  }

  void bannerByLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China) << true;
    QTest::newRow("zh_TW") << QLocale(QLocale::Chinese, QLocale::Taiwan) << false;
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << false;
  }
  void bannerByLocale() {
    QFETCH(QLocale, locale);
    QFETCH(bool, chinese);
    QLocale::setDefault(locale);
    FreshState state;
    auto& [method, measurement, session] = state;
    Instrument instrument(method, measurement, session);
    TLoginForm form(instrument, method);
    QCOMPARE(form.ChineseBanner(), chinese);
    QVERIFY(!form.Image->pixmap().isNull());
  }

  void aboutCommandMakesAFreshFormEachTime() {
    QList<const QDialog*> seen;
    SetModalRunner([&](QDialog& dialog) {
      seen << &dialog;
      const auto* form = qobject_cast<TLoginForm*>(&dialog);
      if (!form) return int(QDialog::Rejected);
      // Shown as the about box, with its serial line.
      if (form->windowTitle() != QStringLiteral("About") || form->MsgLabel->text().isEmpty()) return -1;
      if (TLoginForm::LiveCount() != 1) return -1;
      return int(QDialog::Rejected);
    });
    FreshState state;
    auto& [method, measurement, session] = state;
    Instrument instrument(method, measurement, session);
    ServiceCommands commands(instrument, method, measurement, session);
    commands.AboutItemClick();
    QCOMPARE(TLoginForm::LiveCount(), 0);
    commands.AboutItemClick();
    QCOMPARE(TLoginForm::LiveCount(), 0);
    QCOMPARE(seen.size(), 2);
  }
};

QTEST_MAIN(TestAboutBox)
#include "tst_AboutBox.moc"
