// The frames the workstation writes for the connect, the close sequence and
// every instrument command of the main window, compared with a recording
// (tests/shell/data/WireRecording.txt).  Structural changes to the link
// must leave every byte on the wire as it was.
//
// To write the recording again: QELTO_RECORD_WIRE=<file> runs the same
// sequence and writes what the simulator received to <file>.
#include <QAction>
#include <QFile>
#include <QIODevice>
#include <QLatin1Char>
#include <QStringLiteral>
#include <QTest>
#include <QTextStream>
#include <QWidget>
#include <memory>

#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "../support/ScriptedPresenter.h"
#include "foundation/MessageTable.h"
#include "foundation/Presenter.h"
#include "link/ConnectFixture.h"
#include "link/InstrumentConnect.h"
#include "link/LinkFixture.h"
#include "shell/CloseSequence.h"
#include "shell/InstrumentCommands.h"
#include "shell/InstrumentControlsFixture.h"

namespace {


// Frames of live points and read-backs never come from the workstation, so
// every RX line is a frame the workstation wrote.
QStringList Section(const QString& name, const QStringList& frames) {
  return QStringList{QStringLiteral("# ") + name} + frames;
}

QStringList ReadRecording(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QStringList lines;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (!line.isEmpty()) lines << line;
  }
  return lines;
}

}  // namespace

class TestWireRecording : public QObject {
  Q_OBJECT
 private slots:
  void sameFramesAsRecorded() {
    QStringList lines;
    lines << RecordConnect();
    lines << RecordCommands();
    lines << RecordClose();

    const QString target = qEnvironmentVariable("QELTO_RECORD_WIRE");
    if (!target.isEmpty()) {
      QFile file(target);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
      QTextStream out(&file);
      for (const QString& line : lines) out << line << '\n';
      QSKIP("recording written");
    }
    const QStringList recorded = ReadRecording(QStringLiteral(QELTO_WIRE_RECORDING));
    QVERIFY(!recorded.isEmpty());
    // Compared section by section, so a difference names its command.
    QCOMPARE(lines.size() > 0, true);
    QString section;
    for (int i = 0; i < std::max(lines.size(), recorded.size()); ++i) {
      const QString got = i < lines.size() ? lines[i] : QStringLiteral("<none>");
      const QString want = i < recorded.size() ? recorded[i] : QStringLiteral("<none>");
      if (want.startsWith(QLatin1Char('#'))) section = want;
      if (got != want) {
        QFAIL(qPrintable(QStringLiteral("%1, line %2: got \"%3\", recorded \"%4\"")
                             .arg(section)
                             .arg(i + 1)
                             .arg(got, want)));
      }
    }
  }

 private:
  // The connect against a simulator with lamps in all three channels.
  QStringList RecordConnect() {
    ConnectFixture fixture(0.1);
    if (!fixture.Start() || !fixture.Reset()) {
      qWarning("simulator did not start");
      return {QStringLiteral("# connect: no simulator")};
    }
    fixture.GetMethod().SystemParams.InjectorSensorFlag = 0;
    const bool connected = ConnectInstrument(fixture.Get(), fixture.GetMethod(), fixture.GetMeasurement(), true);
    fixture.Sim().Control(QStringLiteral("stats"));
    QStringList frames = fixture.Sim().Received();
    LinkTestAccess::SetConnected(fixture.Link(), false);
    fixture.Shutdown();
    if (!connected) frames << QStringLiteral("connect failed");
    return Section(QStringLiteral("connect"), frames);
  }

  // Every instrument command of the main window, each from the window's
  // start state, against a simulator that answers everything.
  QStringList RecordCommands() {
    Method method;
    Measurement measurement;
    Session session;
    LinkFixture link(0.1);
    if (!link.Start()) return {QStringLiteral("# commands: no simulator")};
    for (int i = 0; i < 9; ++i) session.CurrentUserInfo.SetRight(i, true);
    method.PumpParams.PumpCount = 1;
    method.PumpParams.Flow = 1.0f;
    method.PumpParams.FlushTime = 0;
    method.ChannelParams.Element[0] = 2;
    method.ChannelParams.Element[1] = 3;
    method.ChannelParams.Element[2] = 4;
    method.ChannelParams.ChannelConfig = 6;

    struct Step {
      const char* name;
      void (InstrumentCommands::*handler)();
      QList<int> answers;
    };
    const Step steps[] = {
        {"ignite", &InstrumentCommands::FireItemClick, {}},
        {"fire off", &InstrumentCommands::FireItemClick, {}},
        {"fire off item", &InstrumentCommands::OffFireItemClick, {}},
        {"heater on", &InstrumentCommands::HeatBtnClick, {}},
        {"heater off", &InstrumentCommands::HeatBtnClick, {}},
        {"cooling on", &InstrumentCommands::CoolingToolButtonClick, {}},
        {"cooling off", &InstrumentCommands::CoolingToolButtonClick, {}},
        {"stirring on", &InstrumentCommands::StirToolButtonClick, {}},
        {"stirring off", &InstrumentCommands::StirToolButtonClick, {}},
        {"uv lamp on", &InstrumentCommands::LightenBtnClick, {}},
        {"uv lamp off", &InstrumentCommands::LightenBtnClick, {}},
        {"lamps off", &InstrumentCommands::TurnLampBtnClick, {IDOK}},
        {"lamps on", &InstrumentCommands::TurnLampBtnClick, {IDYES}},
        {"beam", &InstrumentCommands::BeamBtnClick, {}},
        {"reference beam", &InstrumentCommands::N14Click, {}},
        {"sample beam", &InstrumentCommands::N15Click, {}},
        {"pump run", &InstrumentCommands::PumpRunItemClick, {}},
        {"pump stop", &InstrumentCommands::PumpStopItemClick, {}},
        {"pump emptying", &InstrumentCommands::PumpEmptyItemClick, {IDOK}},
        {"tube wash", &InstrumentCommands::OpenCleanItemClick, {}},
        {"flow exhaust", &InstrumentCommands::FlowExhaustItemClick, {}},
        {"wash", &InstrumentCommands::WashBtnClick, {}},
        {"clean before exit", &InstrumentCommands::PowerOffCleanItemClick, {}},
        {"replace liquid", &InstrumentCommands::ReplaceLiqItemClick, {IDOK}},
    };
    QStringList lines;
    Controls controls;
    ScriptedPresenter presenter;
    InstrumentCommands commands(link.Get(), method, measurement, session, controls.c);
    for (const Step& step : steps) {
      presenter.Clear();
      for (int answer : step.answers) presenter.QueueAnswer(answer);
      link.Sim().Control(QStringLiteral("stats"));
      link.Sim().ClearLines();
      (commands.*step.handler)();
      // Everything the command wrote has been logged once the simulator
      // answers a control line after it.
      link.Sim().Control(QStringLiteral("stats"));
      lines << Section(QString::fromLatin1(step.name), link.Sim().Received());
    }
    return lines;
  }

  // The close with the power-off cleaning.
  QStringList RecordClose() {
    Measurement measurement;
    Session session;
    LinkFixture link(0.1);
    if (!link.Start()) return {QStringLiteral("# close: no simulator")};
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDOK);
    presenter.QueueAnswer(IDYES);
    CloseSequence sequence(link.Get(), measurement, session);
    const bool closed = sequence.CloseQuery();
    link.Sim().Control(QStringLiteral("stats"));
    QStringList frames = link.Sim().Received();
    if (!closed) frames << QStringLiteral("close refused");
    return Section(QStringLiteral("close"), frames);
  }
};

QTEST_MAIN(TestWireRecording)
#include "tst_WireRecording.moc"
#include "support/LinkTestAccess.h"
