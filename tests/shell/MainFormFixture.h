#pragma once
// A main window over default settings in a temporary program folder, on a
// fresh Instrument whose line is not open (the window shows "Offline").  A
// test that wants the simulator binds a SimInstrument to GetInstrument().
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/WorkstationLifecycle.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "foundation/Constants.h"
#include "link/Instrument.h"
#include "platform/LabDatabaseClient.h"
#include "shell/MainForm.h"
#include "shell/MainFormTestAccess.h"
#include "shell/StartupConnection.h"
#include "support/FreshState.h"

class MainFormFixture : private FreshState {
 public:
  // `rights`: '0' at position i grants right i.  `beforeWindow` runs after
  // the settings were loaded into the method and the Instrument was made,
  // right before the window is made.
  explicit MainFormFixture(bool debug = false, const QString& rights = QStringLiteral("000000000"),
                           const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates),
                           const std::function<void(Instrument&, Method&)>& beforeWindow = {}) {
    // The run log goes to the current folder.
    previousFolder_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    SetProgramFolder(dir_.path());
    QStringList settingsNotes;
    StartWorkstation(method, measurement, session, {}, &settingsNotes);
    labDatabase_.Configure(method.LabDatabase);
    session.CurrentUserInfo.SetName(QStringLiteral("analyst"));
    for (int i = 0; i < rights.size(); ++i) session.CurrentUserInfo.SetRight(i, rights[i] == u'0');
    session.DebugMode = debug;
    QLocale::setDefault(locale);
    instrument_ = std::make_unique<Instrument>(method, measurement, session);
    if (beforeWindow) beforeWindow(*instrument_, method);
    window_ = std::make_unique<TMainForm>(*instrument_, method, measurement, session, labDatabase_, settingsNotes);
    // No connection attempt from the first timer tick (a test that wants
    // one installs its own hooks).
    if (TStartupConnection* startup = Parts(*window_).StartupConnection) startup->Hooks() = StartupHooks{};
  }
  ~MainFormFixture() {
    window_.reset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SetProgramFolder(QString());
    QDir::setCurrent(previousFolder_);
  }

  TMainForm& Window() { return *window_; }
  Instrument& GetInstrument() { return *instrument_; }
  Method& GetMethod() { return method; }
  Measurement& GetMeasurement() { return measurement; }
  Session& GetSession() { return session; }
  LabDatabaseClient& GetLabDatabase() { return labDatabase_; }
  // Deletes the window early (the state stays until the fixture ends).
  void CloseWindow() { window_.reset(); }
  QString Folder() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  QString previousFolder_;
  LabDatabaseClient labDatabase_;
  std::unique_ptr<Instrument> instrument_;
  std::unique_ptr<TMainForm> window_;
};
