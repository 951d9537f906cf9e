#pragma once
// The main window's status bar: four panels (the first the status text, the
// second the link state with its picture, the third the progress gauge, the
// fourth the user or the packet rate), a mark shown while the emergency
// copy cannot be written, and the progress gauge laid over its panel.
class EmergencyFileWriter;
class QWidget;
class TMyGuage;
class TStatusBar;

// The status bar of `window` with its panels; the window draws the owner-drawn
// ones.
TStatusBar* BuildMainStatusBar(QWidget* window);
// The emergency copy failing (a full disk): a mark the analyst sees while
// the run goes on; it goes once a copy is written again.
void AddEmergencyCopyMark(TStatusBar* bar, EmergencyFileWriter& emergencyFile);
// The progress gauge of `window`, laid over the bar's gauge panel and kept
// there when the bar is resized.
TMyGuage* AddProgressGauge(TStatusBar* bar, QWidget* window);
