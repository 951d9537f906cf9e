#pragma once
// The main window's instrument commands on a fresh Instrument against the
// simulator: fresh state for one test, every right, and a host that records
// what the commands ask of the window.
#include <QString>
#include <QStringList>
#include <QStringLiteral>
#include <memory>

#include "link/LinkFixture.h"
#include "shell/InstrumentCommands.h"
#include "core/AbortKey.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "support/FreshState.h"

class CommandsHost : public IInstrumentHost {
 public:
  QStringList logs;
  QStringList calls;
  int channelMode = -255;
  void OperationLog(const QString& text) override { logs << text; }
  void NewMeasurement() override { calls << QStringLiteral("new measurement"); }
  void SetElementBarsInUse() override { calls << QStringLiteral("element bars"); }
  void RepaintResultGrid() override { calls << QStringLiteral("repaint grid"); }
  void ResetSamplerNeedle() override { calls << QStringLiteral("needle"); }
  void RefreshLiquidLevels() override { calls << QStringLiteral("levels"); }
  int DetectChannelMode(const ExchangeStop*) override {
    calls << QStringLiteral("detect");
    return channelMode;
  }
};

struct CommandsFixture : FreshState {  // the state first: it outlives the rest
  LinkFixture link{0.04};

  // A fresh Instrument on the simulator and every right.
  bool Start() {
    if (!link.Start()) return false;
    for (int i = 0; i < 9; ++i) session.CurrentUserInfo.SetRight(i, true);
    return true;
  }
  ~CommandsFixture() { SetAbortKeyHeld(false); }

  // Every frame the simulator received: a command's routine is over when
  // its click returns, and the simulator's answer to a control line means
  // every frame written before it is logged.
  QStringList Logged() {
    if (!link.Sim().Control(QStringLiteral("stats"))) return {QStringLiteral("no answer from the simulator")};
    return link.Sim().Received();
  }
};
