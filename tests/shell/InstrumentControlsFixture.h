#pragma once
// The instrument command controls (tool buttons and menu items) as the main
// window starts them, owned by one widget, for tests of the instrument commands.
#include <QAction>
#include <QWidget>

#include <memory>

#include "shell/InstrumentCommands.h"

// The controls as the main window starts them.
struct Controls {
  QWidget owner;
  std::unique_ptr<QAction> actions[12];
  InstrumentControls c;
  Controls() {
    auto make = [this](int i, const char* caption, int image) {
      actions[i] = std::make_unique<QAction>(QString::fromUtf8(caption), &owner);
      actions[i]->setData(image);
      return actions[i].get();
    };
    c.Owner = &owner;
    c.FireBtn = make(0, "Ignite", ImgFireOff);
    c.HeatBtn = make(1, "Heater On", ImgHeatOff);
    c.CoolingToolButton = make(2, "Start cooling", ImgCoolingOff);
    c.StirToolButton = make(3, "Start Stirring", ImgStirOff);
    c.LightenBtn = make(4, "UV Lamp", ImgUVOff);
    c.TurnLampBtn = make(5, "Lamp Off", ImgLampsLit);
    c.BeamBtn = make(6, "Double", ImgSingleBeam);
    c.BeamBtn->setCheckable(true);
    c.BeamBtn->setChecked(true);
    c.CommBtn = make(7, "Comm.", 8);
    c.WashBtn = make(8, "Wash", 9);
    c.FireItem = make(9, "Ignite(&I)", -1);
    c.OffFireItem = make(10, "Fire Off(&O)", -1);
    c.OffFireItem->setEnabled(false);
    c.PumpRunItem = make(11, "Pump Run(&R)", -1);
  }
};
