/*
 * Builds the status bar and two widgets that lie on it. The bar comes first, as the gauge takes
 * its place from a panel rectangle and the mark is added to the bar. Both widgets then follow
 * callbacks set here: the mark the emergency copy's failure text, the gauge the bar's resizing.
 */
#include "shell/MainStatusBar.h"

#include <QLabel>
#include <QPalette>

#include "controls/TMyGuage.h"
#include "core/EmergencyFileWriter.h"
#include "foundation/Constants.h"
#include "shell/TStatusBar.h"

TStatusBar* BuildMainStatusBar(QWidget* window) {
  auto* bar = new TStatusBar(window);
  bar->SetPanelWidths({200, 240, 200, 50});
  // Panel indexes count from 0: 1 is the 240-wide panel, 3 the 50-wide one.
  bar->SetOwnerDrawn(1, true);
  bar->SetTextIndent(1, 22);  // the state picture
  bar->SetOwnerDrawn(3, true);
  bar->SetBevel(2, false);
  return bar;
}

void AddEmergencyCopyMark(TStatusBar* bar, EmergencyFileWriter& emergencyFile) {
  auto* mark = new QLabel(QStringLiteral("Emergency copy not written!"), bar);
  mark->setObjectName(QStringLiteral("EmergencyCopyMark"));
  mark->setAutoFillBackground(true);
  QPalette colours = mark->palette();
  colours.setColor(QPalette::Window, Qt::red);
  colours.setColor(QPalette::WindowText, Qt::white);
  mark->setPalette(colours);
  mark->setContentsMargins(4, 0, 4, 0);
  mark->hide();
  bar->addPermanentWidget(mark);
  emergencyFile.FailureChanged = [mark](const QString& failure) {
    mark->setToolTip(failure);
    mark->setVisible(!failure.isEmpty());
  };
}

TMyGuage* AddProgressGauge(TStatusBar* bar, QWidget* window) {
  auto* gauge = new TMyGuage(window);
  gauge->setObjectName(QStringLiteral("Guage"));
  // The rectangle below is in the bar's coordinates, so the bar must be the parent first. Changing
  // the parent also hides a widget, hence the show() at the end.
  gauge->setParent(bar);
  gauge->setGeometry(bar->PanelRect(2));
  gauge->SetBorderStyle(bsNone);
  gauge->SetBevelInner(bvLowered);
  gauge->SetBackColor(clBtnFace);
  gauge->SetShowText(false);
  gauge->SetForeColor(clNavy);
  // A reading moves it with every live point: it repaints at a fixed rate.
  gauge->SetPaintInterval(PaintPacer::kDefaultIntervalMs);
  gauge->show();
  // The gauge is in no layout, so nothing else would move it with its panel.
  bar->OnResized = [bar, gauge] { gauge->setGeometry(bar->PanelRect(2)); };
  return gauge;
}
