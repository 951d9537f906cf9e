// The port and connect dialogs against the simulator (offscreen): OK
// reconnects and closes only on contact, a failure keeps the port dialog
// open, Cancel changes nothing; the port names the list offers and the
// logical names given to devices.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QIODevice>
#include <QLabel>
#include <QLatin1String>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QTest>

#include "core/Method.h"
#include "link/ConnectFixture.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"
#include "core/Settings.h"
#include "link/InstrumentConnect.h"
#include "shell/TConnectForm.h"
#include "shell/TSetPortForm.h"

namespace {
constexpr double kPortScale = 0.05;
}

// One ConnectFixture, with its simulator, link, method, host and presenter, serves all the tests.
// Qt Test calls init() and cleanup() around each data row, so a row may silence the simulator,
// drop the link or replace the port mapping and leave that behind. Most tests drive a real
// TSetPortForm: set the text, click OK or Cancel, then compare the method, the host's counters,
// the presenter's texts and the frames the simulator received.
class TestPortDialog : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    fixture_ = std::make_unique<ConnectFixture>(kPortScale);
    QVERIFY(fixture_->Start());
    // Copied once the fixture is running; the row "mapped device" relies on this mapping giving
    // the simulator's pty the name COM3.
    ptyMapping_ = SerialPortNames::Mapping();
  }
  void cleanupTestCase() { fixture_.reset(); }
  void init() {
    // The mapping belongs to the process, not to the fixture object, so a test that emptied or
    // replaced it would otherwise pass its version on to the next row.
    SerialPortNames::SetMapping(ptyMapping_);
    QVERIFY(fixture_->Reset());
  }
  void cleanup() {
    // overrideCursor() is null when no override is set, so a wait cursor left on the stack fails
    // the very test that left it.
    QVERIFY(!QApplication::overrideCursor());
  }

  void formsAsLaidOut() {
    TSetPortForm form(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement());
    QCOMPARE(form.windowTitle(), QStringLiteral("Set communication port"));
    QCOMPARE(form.Label1->text(), QStringLiteral("Port(&P):"));
    QCOMPARE(form.Label1->buddy(), form.PortList);
    QVERIFY(form.PortList->isEditable());
    QCOMPARE(form.PortList->currentText(), QStringLiteral("COM3"));
    QVERIFY(form.OKBtn->isDefault());
    QVERIFY(form.HelpBtn->isHidden());
    // Called directly because the button is hidden and a mouse click could not reach it.
    form.HelpBtnClick();
    QCOMPARE(fixture_->Host().helpTopics, QList<int>{1018});

    // Only constructed, not shown, and no event loop runs before it is destroyed, so its 100 ms
    // timer cannot fire here.
    TConnectForm connecting(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement());
    QCOMPARE(connecting.windowTitle(), QStringLiteral("Connecting..."));
    QCOMPARE(connecting.PortLabel->text(), QStringLiteral("COM3"));
    QCOMPARE(connecting.Label1->text(),
             QStringLiteral("It is connecting with the instrument, please wait..."));
    QCOMPARE(connecting.Timer->interval(), 100);
  }

  void portItems() {
    const QStringList items = TSetPortForm::PortItems();
    for (int n = 1; n <= 4; ++n) {
      const QString name = QStringLiteral("COM%1").arg(n);
      // An entry is either the bare name or the name followed by its device in brackets. The
      // anchor, the blank and the bracket keep "COM10 (...)" from passing for COM1.
      QVERIFY2(
          items.contains(name) || !items.filter(QRegularExpression("^" + name + " \\(")).isEmpty(),
          qPrintable(items.join(", ")));
    }
    // A set drops repeats, so equal sizes mean that no entry is listed twice.
    QCOMPARE(items.size(), QSet<QString>(items.begin(), items.end()).size());
  }

  void portChoice_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("port");
    QTest::newRow("logical name") << "COM2"
                                  << "COM2";
    QTest::newRow("list item with its device") << "COM5 (/dev/ttyUSB0)"
                                               << "COM5";
    QTest::newRow("typed with blanks") << "  COM12 "
                                       << "COM12";
    QTest::newRow("typed in lower case") << "com7"
                                         << "COM7";
    QTest::newRow("no port name") << "Port7"
                                  << "";
    // COM256 is the highest name accepted; one above it resolves to an empty string, just like
    // text that is no port name.
    QTest::newRow("beyond COM256") << "COM257"
                                   << "";
    // "@pty" is a placeholder: the path of the pty is known only at run time, so portChoice() puts
    // it in before resolving.
    QTest::newRow("mapped device") << "@pty"
                                   << "COM3";
    // Names count from 1 and the default devices from 0, so /dev/ttyS4 belongs to COM5.
    QTest::newRow("default device of a name") << "/dev/ttyS4"
                                              << "COM5";
  }
  void portChoice() {
    QFETCH(QString, text);
    QFETCH(QString, port);
    if (text == QLatin1String("@pty")) text = fixture_->Sim().PtyPath();
    QCOMPARE(TSetPortForm::ResolvePortChoice(text), port);
    QCOMPARE(SerialPortNames::Mapping(), ptyMapping_);  // nothing assigned
  }

  void deviceWithoutNameGetsTheLowestFreeName() {
    // Takes COM1 away through the mapping, which leaves COM2 as the first candidate.
    SerialPortNames::SetMapping({{QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB7")}});
    // A name also counts as taken when its default device exists on this machine, so the expected
    // name is worked out rather than fixed. With no /dev/ttyS1 it is COM2; with ttyS1 to ttyS3
    // present and no ttyS4, n runs on to COM5.
    int n = 2;
    while (QFile::exists(QStringLiteral("/dev/ttyS%1").arg(n - 1))) ++n;
    const QString expected = QStringLiteral("COM%1").arg(n);
    const QString pty = fixture_->Sim().PtyPath();

    QMap<QString, QString> mapping;
    // The second argument receives the current mapping plus the new pair, two entries here, while
    // the mapping in force keeps its one. The caller decides whether to put the result into
    // effect.
    QCOMPARE(TSetPortForm::ResolvePortChoice(pty, &mapping), expected);
    QCOMPARE(mapping.value(expected), pty);
    QCOMPARE(mapping.value(QStringLiteral("COM1")), QStringLiteral("/dev/ttyUSB7"));
    QCOMPARE(mapping.size(), 2);
    // Nothing is assigned by the choice itself.
    QCOMPARE(SerialPortNames::Mapping().size(), 1);
  }

  // A typed "com3" is the logical name COM3 (the method and data files
  // could not store it as typed); text that is no port name is refused
  // with message 11 and nothing is tried; a device whose connect fails
  // keeps no name.
  void typedNamesAndFailedDevices() {
    LinkTestAccess::SetConnected(fixture_->Link(), false);
    {
      TSetPortForm form(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement());
      form.show();
      form.PortList->setCurrentText(QStringLiteral("com3"));
      // mouseClick() delivers its events synchronously and the connect runs inside the click, so
      // the result can be read on the next line without waiting.
      QTest::mouseClick(form.OKBtn, Qt::LeftButton);
      QCOMPARE(form.result(), int(QDialog::Accepted));
      QCOMPARE(fixture_->GetMethod().SystemParams.Port, QStringLiteral("COM3"));
    }
    // Clears the counters of the successful connect, so that the zero new measurements expected
    // below belong to the refused name alone.
    fixture_->Host().Reset();
    {
      TSetPortForm form(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement());
      form.show();
      form.PortList->setCurrentText(QStringLiteral("my port"));
      QTest::mouseClick(form.OKBtn, Qt::LeftButton);
      QVERIFY(form.isVisible());
      QCOMPARE(fixture_->GetMethod().SystemParams.Port, QStringLiteral("COM3"));
      QCOMPARE(fixture_->Presenter().Texts(), QStringList{MessageText(11, QStringLiteral("my port"))});
      QCOMPARE(fixture_->Host().newMeasurements, 0);
      form.reject();
    }
    fixture_->Presenter().Clear();
    {
      LinkTestAccess::SetConnected(fixture_->Link(), false);
      // Stopping the stream and silencing every command leaves the link with neither streamed data
      // nor replies, so the port opens but no contact is made.
      QVERIFY(fixture_->Sim().Control("stream off"));
      QVERIFY(fixture_->Sim().Control("silent *"));
      // With no names assigned the pty path has none, and the dialog has to choose one for the
      // attempt.
      SerialPortNames::SetMapping({});
      TSetPortForm form(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement());
      form.show();
      form.PortList->setCurrentText(fixture_->Sim().PtyPath());
      QTest::mouseClick(form.OKBtn, Qt::LeftButton);
      QVERIFY(form.isVisible());
      // Checked while the dialog is still open: the name chosen for the attempt must be gone as
      // soon as the connect has failed, not only after the dialog closes.
      QVERIFY(SerialPortNames::Mapping().isEmpty());
      form.reject();
    }
  }

  // Each row switches lamps off before the connect and gives the channel configuration and blank
  // limit that must follow. The configuration is not a bit mask: B alone is 1 and A with B is 3,
  // yet all three lamps give 6, not 7. Without a lamp it is 255.
  void okConnectsAndCloses_data() {
    QTest::addColumn<QStringList>("lamps");
    QTest::addColumn<int>("config");
    QTest::addColumn<QString>("blankLimit");
    QTest::newRow("three channels") << QStringList{} << 6 << "5";
    QTest::newRow("channel B alone") << QStringList{"lamp 1:0", "lamp 3:0"} << 1 << "4";
    QTest::newRow("A and B") << QStringList{"lamp 3:0"} << 3 << "5";
    QTest::newRow("no lamp: undetermined")
        << QStringList{"lamp 1:0", "lamp 2:0", "lamp 3:0"} << 255 << "5";
  }
  void okConnectsAndCloses() {
    QFETCH(QStringList, lamps);
    QFETCH(int, config);
    QFETCH(QString, blankLimit);
    for (const QString& l : lamps) QVERIFY(fixture_->Sim().Control(l));
    // Starts from a port other than the one chosen below, so COM3 in the method afterwards can
    // only have come from the dialog.
    fixture_->GetMethod().SystemParams.Port = QStringLiteral("COM1");
    // Marks the link as down, so that finding it connected after the click proves a new contact.
    LinkTestAccess::SetConnected(fixture_->Link(), false);

    TSetPortForm form(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement());
    form.show();
    QCOMPARE(form.PortList->currentText(), QStringLiteral("COM1"));
    form.PortList->setCurrentText(QStringLiteral("COM3"));
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);

    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
    QVERIFY(LinkTestAccess::Connected(fixture_->Link()));
    QCOMPARE(fixture_->GetMethod().SystemParams.Port, QStringLiteral("COM3"));
    QCOMPARE(int(fixture_->GetMethod().ChannelParams.ChannelConfig), config);
    QCOMPARE(fixture_->Host().blankLimit, blankLimit);
    QCOMPARE(fixture_->Host().lampRefreshes, 1);
    QCOMPARE(fixture_->Host().atomizerResets, 1);
    QVERIFY(fixture_->Presenter().Messages().isEmpty());
    // A successful connect sends the ignition command exactly once, to switch it off.
    const auto ignite = fixture_->Frames(17);
    QCOMPARE(ignite.size(), 1);
    QCOMPARE(ignite[0][3], 0);  // off

    // The port goes into the settings.
    QTemporaryDir dir;
    // Points the settings at a temporary folder so that the save does not touch the real program
    // folder.
    SetProgramFolder(dir.path());
    QString error;
    const bool saved = SaveSettings(fixture_->GetMethod(), fixture_->GetMeasurement(), &error);
    // Put back before the result is checked: QVERIFY2 returns from the test on failure, which
    // would leave later tests with a folder that no longer exists.
    SetProgramFolder(QString());
    QVERIFY2(saved, qPrintable(error));
    QFile ini(dir.filePath(QStringLiteral("Qelto.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("Port=COM3"));
  }

  void okWithUnnamedDevice() {
    SerialPortNames::SetMapping({});
    TSetPortForm form(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement());
    form.show();
    form.PortList->setCurrentText(fixture_->Sim().PtyPath());
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);

    QCOMPARE(form.result(), int(QDialog::Accepted));
    // Only the prefix is compared, because the number depends on which serial devices this machine
    // has.
    QVERIFY(fixture_->GetMethod().SystemParams.Port.startsWith(QLatin1String("COM")));
    // Resolving the stored name back to the pty shows that this time the choice was entered into
    // the mapping in force, unlike after a failed connect.
    QCOMPARE(SerialPortNames::DevicePath(fixture_->GetMethod().SystemParams.Port), fixture_->Sim().PtyPath());
  }

  void igniteOffFailingStillResetsButtons() {
    // Makes the ignition command report a failure although contact is made. The dialog must still
    // be accepted and the atomizer buttons reset once.
    QVERIFY(fixture_->Sim().Control("status 17:5"));
    TSetPortForm form(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement());
    form.show();
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(fixture_->Host().atomizerResets, 1);
  }

  void failureKeepsTheDialogOpen_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("message");
    // Message 12 stands for a port that opens but stays silent, message 11 for one that cannot be
    // opened; a refused name also gives 11.
    QTest::newRow("no contact") << "COM3" << true << 12;
    QTest::newRow("port cannot be opened") << "COM9" << false << 11;
  }
  void failureKeepsTheDialogOpen() {
    QFETCH(QString, port);
    QFETCH(bool, silent);
    QFETCH(int, message);
    LinkTestAccess::SetConnected(fixture_->Link(), false);
    if (silent) {
      QVERIFY(fixture_->Sim().Control("stream off"));
      QVERIFY(fixture_->Sim().Control("silent *"));
    }
    auto mapping = SerialPortNames::Mapping();
    // By default COM9 would mean /dev/ttyS8, which may exist. A path that cannot exist makes the
    // open fail on every machine.
    mapping.insert(QStringLiteral("COM9"), QStringLiteral("/nonexistent/ttyQ9"));
    SerialPortNames::SetMapping(mapping);

    const QString before = fixture_->GetMethod().SystemParams.Port;
    TSetPortForm form(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement());
    form.show();
    form.PortList->setCurrentText(port);
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);

    QVERIFY(form.isVisible());
    QVERIFY(form.result() != QDialog::Accepted);
    QVERIFY(!LinkTestAccess::Connected(fixture_->Link()));
    // The port that failed is not kept for the next start.
    QCOMPARE(fixture_->GetMethod().SystemParams.Port, before);
    QCOMPARE(fixture_->Presenter().Texts(), QStringList{MessageText(message, port)});
    // Contact with all three lamps on would have set the limit to "5", so "4" shows that the
    // failed attempt did not get that far.
    QCOMPARE(fixture_->Host().blankLimit, QStringLiteral("4"));
    QCOMPARE(fixture_->Host().atomizerResets, 0);
    QCOMPARE(fixture_->Frames(17).size(), 0);
    // A new measurement is started even though the connect fails. A refused name starts none, so
    // this step lies after the name check and before contact.
    QCOMPARE(fixture_->Host().newMeasurements, 1);
    form.reject();
  }

  void cancelChangesNothing() {
    // Connects for real first, so that there is a live link and a channel configuration read from
    // the instrument for Cancel to leave alone.
    QVERIFY(ConnectInstrument(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement(), true));
    // That connect sent lamp and ignition commands of its own; without clearing them the frame
    // count at the end could not be zero.
    fixture_->ClearFrames();
    fixture_->Host().Reset();
    // A copy by value, to compare with the method after the dialog has closed.
    const CHANNEL_PARAMS channels = fixture_->GetMethod().ChannelParams;

    TSetPortForm form(fixture_->Get(), fixture_->GetMethod(), fixture_->GetMeasurement());
    form.show();
    form.PortList->setCurrentText(QStringLiteral("COM7"));
    QTest::mouseClick(form.CancelBtn, Qt::LeftButton);

    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(!form.isVisible());
    QCOMPARE(fixture_->GetMethod().SystemParams.Port, QStringLiteral("COM3"));
    QVERIFY(fixture_->GetMethod().ChannelParams == channels);
    QVERIFY(LinkTestAccess::Connected(fixture_->Link()));
    QCOMPARE(SerialPortNames::Mapping(), ptyMapping_);
    // No reconnect (its contact reads the lamps, command 34) and no ignition.
    // A link check (38) may come from the watchdog when a loaded machine
    // holds the simulator's stream back; it is no reply to the dialog.
    QCOMPARE(fixture_->Frames(34).size() + fixture_->Frames(17).size(), 0);
    QCOMPARE(fixture_->Host().newMeasurements, 0);
    QVERIFY(fixture_->Presenter().Messages().isEmpty());
  }

 private:
  std::unique_ptr<ConnectFixture> fixture_;
  // The mapping as it stood after the fixture started: init() restores it, and tests compare
  // against it to show that nothing was assigned.
  QMap<QString, QString> ptyMapping_;
};

// The moc include has to follow because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestPortDialog)
#include "tst_PortDialog.moc"
#include "support/LinkTestAccess.h"
