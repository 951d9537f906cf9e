#pragma once
// The labels of the main window's two status rows: what the start-up
// connection's status watches write, what the window panels show or hide
// and what the channel colours paint.  The main window makes them and
// hands this record to those that draw them.
class QLabel;
class QWidget;

// One lamp panel of the second status row: a title panel and an element
// panel side by side.
struct TLampPanel {
  QWidget* Panel = nullptr;
  QLabel* TitlePanel = nullptr;
  QLabel* ElementPanel = nullptr;
};

struct StatusRowLabels {
  // First row: atomiser temperature, liquid-level warning, negative high
  // voltage and the three lamp currents.
  QLabel* AtomTemDataPanel = nullptr;
  QLabel* WarnPanel = nullptr;
  QLabel* HVPanel = nullptr;
  QLabel* ACurrentPanel = nullptr;
  QLabel* BCurrentPanel = nullptr;
  QLabel* CCurrentPanel = nullptr;
  // Second row: gas flows, bottle pressure and the three lamps.
  QLabel* FluxPanel = nullptr;
  QLabel* Panel2 = nullptr;
  TLampPanel LampA, LampB, LampC;
};
