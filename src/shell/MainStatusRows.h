#pragma once
// The main window's two rows of instrument status panels under the tool
// bar: temperature, liquid level, high voltage and lamp currents in the
// first; gas flows, bottle pressure, the three lamps and the pump pressures
// in the second (hidden until the window is shown).  Their labels go to the
// StatusRowLabels record; this record keeps the rows and the pump panels.
class QLabel;
class QWidget;
struct StatusRowLabels;

struct MainStatusRows {
  // The first row (its object name is "Panel3") and the second ("Panel1").
  QWidget* Panel3 = nullptr;
  QWidget* Panel1 = nullptr;
  QLabel* APumpPressurePanel = nullptr;
  QLabel* BPumpPressurePanel = nullptr;
};

// The two rows inside `parent`, their labels written into `labels`.  A lamp
// panel is `lampPanelWidth` wide.
MainStatusRows BuildMainStatusRows(QWidget* parent, StatusRowLabels& labels, int lampPanelWidth);
