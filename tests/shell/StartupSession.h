#pragma once
// The start-up connection of a main window against the simulator: the
// window over default settings, the simulator on a pseudo-terminal as the
// program's link, recording start-up hooks, and the run log in the program
// folder.  Program time skips on the program clock while a session lives.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QStringList>
#include <QWidget>
#include <cstdint>

#include "foundation/TextCodec.h"
#include "link/LinkFixture.h"
#include "shell/MainFormFixture.h"
#include "shell/StartupConnection.h"
#include "support/ProgramClock.h"
#include "support/ScriptedPresenter.h"

namespace startup {

// The reply waits keep their real length; the instrument waits and the
// watchdog's silences are skipped on the program clock.
constexpr double kScale = 1.0;

// One start-up under test: a fresh window (on its fresh Instrument) and
// simulator; Connect() opens the window's line to the simulator (the
// connect dialog hook does too unless connectOnDialog is off).
class SimSession {
 public:
  explicit SimSession(QStringList simArguments = {QStringLiteral("--no-stream")}, bool marker = false,
                   double scale = kScale)
      : link_(scale, simArguments, &window_.GetInstrument()) {
    oldCurrent_ = QDir::currentPath();
    QDir::setCurrent(window_.Folder());
    Parts(window_.Window()).TestTimer->stop();
    if (marker) {
      QFile f(window_.Folder() + QStringLiteral("/OpenKV3Mode"));
      f.open(QIODevice::WriteOnly);
    }
    simArguments_ = simArguments;
    StartupHooks hooks;
    hooks.RunConnectDialog = [this] {
      ++connectDialogs;
      if (connectOnDialog && !link_.Started()) Connect();
    };
    hooks.RunInitDialog = [this] {
      ++initDialogs;
      initPausedKeepAlive = window_.GetMeasurement().KeepAlivePaused.load() != 0;
    };
    hooks.ReadDataFile = [this](const QString& path) { readFiles << path; return true; };
    hooks.ApplyGasFlows = [this] { ++gasRestores; return gasRestoreSucceeds; };
    hooks.IdleMs = [this] { return idleMs; };
    hooks.ExitProcess = [this](int code) { exitCodes << code; };
    // The window's own start-up, with recording hooks.
    Parts(window_.Window()).StartupConnection->Hooks() = hooks;
  }
  ~SimSession() {
    Parts(window_.Window()).StartupConnection->StopKeepAlive();
    link_.Shutdown();
    QDir::setCurrent(oldCurrent_);
  }

  bool Connect() {
    return link_.Start();
  }
  TMainForm& W() { return window_.Window(); }
  TStartupConnection& S() { return *Parts(window_.Window()).StartupConnection; }
  SimProcess& Sim() { return link_.Sim(); }
  ScriptedPresenter& Presenter() { return presenter_; }
  QString Folder() const { return window_.Folder(); }
  LinkFixture& Link() { return link_; }

  QString Log() const {
    QFile f(window_.Folder() + QStringLiteral("/QELTO-LOG-1.log"));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return TextCodec::FromLocal8(f.readAll());
  }

  int connectDialogs = 0;
  bool connectOnDialog = true;
  int initDialogs = 0;
  bool initPausedKeepAlive = false;
  QStringList readFiles;
  int gasRestores = 0;
  bool gasRestoreSucceeds = true;
  int64_t idleMs = 0;
  QList<int> exitCodes;

 private:
  ProgramClock clock_;
  ScriptedPresenter presenter_;
  MainFormFixture window_;
  LinkFixture link_;
  QStringList simArguments_;
  QString oldCurrent_;
};

inline bool Shown(const QAction* a) { return a && a->isVisible(); }
inline bool Shown(const QWidget* w) { return w && !w->isHidden(); }

}  // namespace startup
