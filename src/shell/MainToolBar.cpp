/*
 * Builds the tool bar and its actions and sorts them into two records: the file and run buttons go
 * into the returned one, the instrument switches into the caller's. Every button passes through
 * one helper that names it, stores its picture index and keeps it wide enough for its caption. No
 * action is connected to a command here, so the records must be handed on to whoever binds them.
 */
#include "shell/MainToolBar.h"

#include <QAction>
#include <QObject>
#include <algorithm>
#include <QToolBar>

#include "shell/InstrumentSwitches.h"
#include "shell/ShellImages.h"

namespace {

// Tool image indexes of the buttons' start states.
enum ToolImageIndex {
  // The numbers are written out because they have gaps (10, 11, 13 and 17 are not named). Each one
  // both selects the picture and is stored as the action's data, so changing it changes both.
  ImgNew = 0, ImgOpen = 1, ImgSave = 2, ImgPrint = 3, ImgStart = 4, ImgAuto = 5, ImgStop = 6,
  ImgReCal = 7, ImgComm = 8, ImgWash = 9, ImgLamp = 12, ImgFire = 14, ImgUV = 15, ImgHeat = 16,
  ImgCooling = 18, ImgStir = 19, ImgBeam = 42,
};

// Returns the action even if the bar has made no widget for it; then only the button's name and
// minimum size are left out. The button is named after its action, so "NewBtn" gives
// "NewBtnButton".
QAction* AddToolButton(QToolBar* bar, const char* name, const QString& caption, int image) {
  QAction* a = bar->addAction(ToolImage(image), caption);
  a->setObjectName(QString::fromLatin1(name));
  a->setData(image);
  if (QWidget* button = bar->widgetForAction(a)) {
    button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
    // Never narrower than its caption: a bar without room for every button
    // moves the last ones into its extension menu instead of cutting the
    // captions short.  A caption that changes (Stop cooling) is measured
    // again once the button has taken it.
    const auto fit = [button] {
      // At least 51 by 52, or more if the caption needs it: a hint of 40 by 50 gives 51 by 52, one
      // of 70 by 60 gives 70 by 60. As the hint is asked for anew each time, a shorter caption
      // lets the minimum shrink again.
      button->setMinimumSize(std::max(51, button->sizeHint().width()), std::max(52, button->sizeHint().height()));
    };
    fit();
    // With the button as context, the connection ends when the button is destroyed. Setting the
    // minimum size does not change the action, so this cannot trigger itself.
    QObject::connect(a, &QAction::changed, button, fit, Qt::QueuedConnection);
  }
  return a;
}

}  // namespace

MainToolBar BuildMainToolBar(QWidget* parent, InstrumentSwitches& switches) {
  MainToolBar tools;
  QToolBar* const bar = tools.Bar = new QToolBar(parent);
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setIconSize(QSize(32, 32));
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  bar->setMovable(false);
  auto add = [bar](const char* name, const QString& caption, int image) {
    return AddToolButton(bar, name, caption, image);
  };
  // The buttons stand in the order of these calls, so moving a line moves its button.
  tools.NewBtn = add("NewBtn", QStringLiteral("New"), ImgNew);
  tools.OpenBtn = add("OpenBtn", QStringLiteral("Open"), ImgOpen);
  tools.SaveBtn = add("SaveBtn", QStringLiteral("Save"), ImgSave);
  tools.PrintBtn = add("PrintBtn", QStringLiteral("Print"), ImgPrint);
  bar->addSeparator();
  switches.BeamBtn = add("BeamBtn", QStringLiteral("Double"), ImgBeam);
  switches.BeamBtn->setCheckable(true);
  switches.BeamBtn->setChecked(true);
  // Hidden through the action, not the button, because the bar shows and hides its buttons by
  // their actions.
  switches.BeamBtn->setVisible(false);
  tools.StartBtn = add("StartBtn", QStringLiteral("Meas."), ImgStart);
  tools.AutoStartBtn = add("AutoStartBtn", QStringLiteral("Auto"), ImgAuto);
  tools.StopBtn = add("StopBtn", QStringLiteral("Stop"), ImgStop);
  // Stands among the run buttons but belongs to the switches record.
  switches.ReCalBtn = add("ReCalBtn", QStringLiteral("Recalc."), ImgReCal);
  bar->addSeparator();
  switches.CommBtn = add("CommBtn", QStringLiteral("Comm."), ImgComm);
  switches.TurnLampBtn = add("TurnLampBtn", QStringLiteral("Lamping"), ImgLamp);
  switches.FireBtn = add("FireBtn", QStringLiteral("Ignite"), ImgFire);
  switches.LightenBtn = add("LightenBtn", QStringLiteral("UV Lamp"), ImgUV);
  switches.LightenBtn->setVisible(false);
  switches.HeatBtn = add("HeatBtn", QStringLiteral("Heater"), ImgHeat);
  switches.CoolingToolButton = add("CoolingToolButton", QStringLiteral("Cooling"), ImgCooling);
  switches.StirToolButton = add("StirToolButton", QStringLiteral("Stirring"), ImgStir);
  switches.WashBtn = add("WashBtn", QStringLiteral("Wash"), ImgWash);
  return tools;
}
