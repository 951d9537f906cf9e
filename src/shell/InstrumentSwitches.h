#pragma once
// The tool buttons that switch parts of the instrument (ignition, heating,
// cooling, stirring, UV lamp, lamps, beam, port, wash and the lamp
// recalibration).  The instrument commands toggle them, the start-up
// connection sets them for the instrument's generation and state, and the
// connect routines put the atomiser's buttons back.  The main window makes
// them and hands this record to those three.
class QAction;

struct InstrumentSwitches {
  QAction* FireBtn = nullptr;
  QAction* HeatBtn = nullptr;
  QAction* CoolingToolButton = nullptr;
  QAction* StirToolButton = nullptr;
  QAction* LightenBtn = nullptr;
  QAction* TurnLampBtn = nullptr;
  QAction* BeamBtn = nullptr;
  QAction* CommBtn = nullptr;
  QAction* WashBtn = nullptr;
  QAction* ReCalBtn = nullptr;
};
