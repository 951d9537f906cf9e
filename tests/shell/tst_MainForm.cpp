// The main window's make-up, start state, status panels, debug mode, locale
// gating, caption and status-panel refreshers.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <optional>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QSet>
#include <QStringLiteral>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "controls/TMyGuage.h"
#include "core/LinkOperationGuard.h"
#include "widgets/TManualWarnForm.h"
#include "measure/MeasureProcedure.h"
#include "link/ConnectHost.h"
#include "measure/TPlotFrameForm.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "measure/TStdFrameForm.h"
#include "stationwidgets/TScanForm.h"
#include "measure/TStdForm.h"
#include "shell/StartupConnection.h"
#include "report/ResultExport.h"
#include "report/TKVReportForm.h"
#include "service/TTestForm.h"
#include "setup/TMeterFrameForm_1.h"
#include "setup/TSetupForm.h"
#include "shell/MainFormFixture.h"
#include "shell/DataFileCommands.h"
#include "shell/MainWindowCommands.h"
#include "shell/MethodFile.h"
#include "shell/PageCommands.h"
#include "shell/PackedPicture.h"
#include "shell/ShellImages.h"
#include "shell/TStatusBar.h"
#include "report/ReportTexts.h"
#include "speciation/TSaParamForm.h"
#include "support/ScriptedPresenter.h"
#include "support/LinkTestAccess.h"

namespace {
QStringList ActionNames(const QToolBar* bar) {
  QStringList names;
  for (const QAction* a : bar->actions()) names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
  return names;
}
// One of the window's own parts, found by its object name (never null: a
// missing part fails the test that asks for it).
template <class T>
T* Part(const TMainForm& w, const char* name) {
  T* part = w.findChild<T*>(QString::fromLatin1(name));
  if (!part) qFatal("the main window has no %s", name);
  return part;
}
}  // namespace

class tst_MainForm : public QObject {
  Q_OBJECT

 private slots:
  void buttonsExistInOrder() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    QCOMPARE(ActionNames(Part<QToolBar>(w, "ModuleBar")),
             (QStringList{"InstBtn", "SetupBtn", "SampleBtn", "StdBtn", "ReportBtn"}));
    QCOMPARE(ActionNames(Part<QToolBar>(w, "ToolBar")),
             (QStringList{"NewBtn", "OpenBtn", "SaveBtn", "PrintBtn", "|", "BeamBtn", "StartBtn", "AutoStartBtn",
                          "StopBtn", "ReCalBtn", "|", "CommBtn", "TurnLampBtn", "FireBtn", "LightenBtn", "HeatBtn",
                          "CoolingToolButton", "StirToolButton", "WashBtn"}));
    QVERIFY(!Parts(w).InstBtn->isVisible());
    QVERIFY(!Parts(w).BeamBtn->isVisible());
    QVERIFY(Parts(w).BeamBtn->isChecked());
    QVERIFY(!Parts(w).LightenBtn->isVisible());
    QVERIFY(Part<QActionGroup>(w, "ModuleGroup")->isExclusive());
    // Captions after construction.
    QCOMPARE(Parts(w).HeatBtn->text(), QStringLiteral("Heater On"));
    QCOMPARE(Parts(w).TurnLampBtn->text(), QStringLiteral("Lamp Off"));
    QCOMPARE(Parts(w).CoolingToolButton->text(), QStringLiteral("Start cooling"));
    QCOMPARE(Parts(w).StirToolButton->text(), QStringLiteral("Start Stirring"));
    QCOMPARE(Parts(w).FireBtn->text(), QStringLiteral("Ignite"));
    QCOMPARE(Parts(w).StartBtn->text(), QStringLiteral("Meas."));
    QStringList menus;
    for (QAction* a : w.menuBar()->actions()) menus << a->objectName();
    QCOMPARE(menus, (QStringList{"FileMenu", "ViewMenu", "MeasureMenu", "SystemMenu", "HelpMenu"}));
  }

  // The menus stand in their order with separators: File ends in Printer
  // setting and Exit, Measure starts with Start and the run items.
  void menusInOrder() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    auto names = [](const QMenu* m) {
      QStringList out;
      for (const QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
      return out;
    };
    QCOMPARE(names(w.Menu(TMainForm::MainMenu::File)),
             (QStringList{"NewItem", "OpenItem", "OpenUrgItem", "SaveItem", "SaveAsItem", "|", "OpenMethodItem",
                          "SaveMethodItem", "|", "ExportItem", "|", "PrintItem", "PreviewItem", "PrinterSetupItem",
                          "|", "ExitItem"}));
    QCOMPARE(names(w.Menu(TMainForm::MainMenu::Measure)).mid(0, 7),
             (QStringList{"StartItem", "mmStdBlankItem", "mmStdItem", "mmUnkBlankItem", "mmUnkItem", "StopItem", "|"}));
    QCOMPARE(names(w.Menu(TMainForm::MainMenu::View)),
             (QStringList{"InstItem", "ParamItem", "SampleItem", "StdItem", "ReportItem", "|", "VertItem",
                          "TileItem", "CascadeItem"}));
    QVERIFY(names(w.Menu(TMainForm::MainMenu::System)).contains(QStringLiteral("|")));
    QCOMPARE(w.MenuItem("ChangeBriItem")->text(), QString::fromUtf8("修改炉丝亮度"));
    // Each command is in its menu once.
    using Menu = TMainForm::MainMenu;
    for (QMenu* m : {w.Menu(Menu::File), w.Menu(Menu::View), w.Menu(Menu::Measure), w.Menu(Menu::System),
                     w.Menu(Menu::Help)}) {
      QStringList items = names(m);
      items.removeAll(QStringLiteral("|"));
      QCOMPARE(QSet<QString>(items.begin(), items.end()).size(), items.size());
    }
  }

  // The stored pictures read back to the very pixels packed: runs longer
  // than one header holds, stretches of differing pixels longer than one
  // literal holds, half-transparent pixels; a packing cut short, one with
  // a pixel too many and one read at another size give no picture.
  void packedPicturesReadBackExactly() {
    QImage picture(24, 24, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    for (int i = 0; i < 24 * 8; ++i) picture.setPixel(i % 24, 10 + i / 24, qPremultiply(qRgba(i, 255 - i, i / 2, i % 256)));
    picture.setPixel(3, 3, qPremultiply(qRgba(10, 20, 30, 128)));
    const QByteArray packed = PackPicture(picture);
    QVERIFY(!packed.isEmpty());
    QCOMPARE(UnpackPicture(packed, 24), picture);
    QVERIFY(UnpackPicture(packed.left(packed.size() - 1), 24).isNull());
    QVERIFY(UnpackPicture(packed + QByteArray("\x80\0\0\0\0", 5), 24).isNull());
    QVERIFY(UnpackPicture(packed, 23).isNull());
    QVERIFY(UnpackPicture(packed, 25).isNull());
  }

  // Pictures that show what the buttons do: every tool and module image is
  // one of our drawings (no numbered squares), the on and off states differ.
  void buttonPictures() {
    for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 35, 14, 37, 15, 38, 16, 39, 18, 40, 19, 41, 42, 43}) {
      QVERIFY2(!ToolImageResource(index).isEmpty(), qPrintable(QString::number(index)));
      QVERIFY(!ToolImage(index).pixmap(32, 32).isNull());
    }
    QVERIFY(ToolImage(11).isNull());
    QVERIFY(ToolImage(14).pixmap(32, 32).toImage() != ToolImage(37).pixmap(32, 32).toImage());
    for (int index = 0; index < 5; ++index) {
      const QImage normal = ModuleImage(index, false).pixmap(40, 40).toImage();
      QVERIFY(!normal.isNull());
      QVERIFY(normal != ModuleImage(index, true).pixmap(40, 40).toImage());
    }
    // The pictures are drawn when first shown: a module button shows the hot
    // picture while checked or under the pointer, a disabled tool button a
    // picture of its own, each at the size asked for.
    MainFormFixture f;
    const QIcon module = Parts(f.Window()).SampleBtn->icon();
    const QImage hot = ModuleImage(2, true).pixmap(40, 40).toImage();
    QCOMPARE(module.pixmap(40, 40, QIcon::Normal, QIcon::On).toImage(), hot);
    QCOMPARE(module.pixmap(40, 40, QIcon::Active, QIcon::Off).toImage(), hot);
    QCOMPARE(module.pixmap(40, 40, QIcon::Normal, QIcon::Off).toImage(), ModuleImage(2, false).pixmap(40, 40).toImage());
    QVERIFY(module.pixmap(40, 40, QIcon::Normal, QIcon::Off).toImage() != hot);
    const QIcon tool = ToolImage(4);
    QVERIFY(tool.pixmap(24, 24, QIcon::Disabled).toImage() != tool.pixmap(24, 24).toImage());
    // Asked size -> shown size: the largest of the 24 and 32 pictures that
    // fits, a smaller one scaled down.
    const QList<std::pair<int, int>> sizes{{16, 16}, {24, 24}, {30, 24}, {48, 32}};
    for (const auto& [asked, shown] : sizes) QCOMPARE(tool.actualSize(QSize(asked, asked)), QSize(shown, shown));
  }

  // A page command follows whether its page registered the operation.
  void pageCommandsFollowTheirPage() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    Parts(w).SampleBtn->setChecked(true);
    w.SwitchPage();
    // Start, Auto, Stop and Print have their sample-page routines.
    for (QAction* a : {Parts(w).StartBtn, Parts(w).AutoStartBtn, Parts(w).StopBtn, Parts(w).PrintBtn})
      QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(PageOperationAvailable(w.PageCommandServices(), PageOperation::SampleStartMeasure));
  }

  void pagesAndSetupPageFirst() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    QCOMPARE(Parts(w).PageList.size(), 5);
    // The instrument page, which a normal start never shows, is built when
    // first shown.
    QVERIFY(!Parts(w).PageList[0] && !Parts(w).MeterFrameForm_1);
    QCOMPARE(Parts(w).PageList[1], static_cast<QWidget*>(Parts(w).SetupForm));
    QCOMPARE(Parts(w).SetupForm->parentWidget(), static_cast<QWidget*>(Parts(w).MainPanel));
    // So are the sample, standards and report pages.
    QVERIFY(!Parts(w).PageList[2] && !Parts(w).SampleForm.Built());
    QVERIFY(!Parts(w).PageList[3] && !Parts(w).StdForm.Built());
    QVERIFY(!Parts(w).PageList[4] && !Parts(f.Window()).KVReportForm.Built());
    QCOMPARE(Parts(w).MainPanel->currentWidget(), static_cast<QWidget*>(Parts(w).SetupForm));
    QVERIFY(Parts(w).SetupBtn->isChecked());
    QCOMPARE(w.PressedModuleIndex(), 1);
    QVERIFY(Parts(f.Window()).TestForm && !Parts(f.Window()).TestForm->parent());
    // The bar-code and speciation settings windows are built on first use.
    QVERIFY(!Parts(w).ScanForm.Built() && !Parts(f.Window()).SaParamForm.Built());
    QVERIFY(Parts(w).ScanForm && Parts(w).ScanForm->parent() == &w);
    QVERIFY(Parts(f.Window()).SaParamForm && Parts(f.Window()).SaParamForm->parent() == &w);
    QVERIFY(Parts(w).FirstTick);
    QVERIFY(Parts(w).TestTimer->isActive());
    QCOMPARE(Parts(w).TestTimer->interval(), 1000);
    QVERIFY(!Part<QTimer>(w, "MeasureSpanTimer")->isActive());
    QCOMPARE(Part<QTimer>(w, "AutoStartTimer")->interval(), 100);
    QVERIFY(!Parts(w).AutoConnetTimer->isActive());
    QVERIFY(!w.MenuItem("InstItem")->isVisible());

    // The page commands follow the page shown.
    QVERIFY(Parts(w).PageCommands);
    QCOMPARE(Parts(w).PageCommands->ShownPageIndex(), 1);
    QVERIFY(w.findChild<QAction*>(QStringLiteral("NewItem")));
    // The instrument and service commands and the start-up connection live with it.
    QVERIFY(w.findChild<MainWindowCommands*>());
    QCOMPARE(Parts(w).StartupConnection->parent(), static_cast<QObject*>(&w));

    // A page item of the View menu presses its module button.
    w.MenuItem("SampleItem")->trigger();
    QVERIFY(Parts(w).SampleBtn->isChecked());
    QVERIFY(Parts(w).SampleForm.Built());
    QCOMPARE(Parts(w).PageList[2], static_cast<QWidget*>(Parts(w).SampleForm.Built()));
    QCOMPARE(Parts(w).SampleForm.Built()->parentWidget(), static_cast<QWidget*>(Parts(w).MainPanel));
    QCOMPARE(Parts(w).MainPanel->currentWidget(), static_cast<QWidget*>(Parts(f.Window()).SampleForm));
    // The sample table's export is the report's sample-table export.
    QVERIFY(static_cast<bool>(Parts(f.Window()).SampleForm->SampleFrame()->OnExportResults));
    Parts(w).StdBtn->trigger();
    QCOMPARE(Parts(w).PageList[3], static_cast<QWidget*>(Parts(w).StdForm.Built()));
    QCOMPARE(Parts(w).StdForm.Built()->parentWidget(), static_cast<QWidget*>(Parts(w).MainPanel));
    QCOMPARE(Parts(w).MainPanel->currentWidget(), static_cast<QWidget*>(Parts(w).StdForm.Built()));
    Parts(w).ReportBtn->trigger();
    QVERIFY(Parts(f.Window()).KVReportForm.Built());
    QCOMPARE(Parts(w).PageList[4], static_cast<QWidget*>(Parts(f.Window()).KVReportForm.Built()));
    QCOMPARE(Parts(f.Window()).KVReportForm->parentWidget(), static_cast<QWidget*>(Parts(w).MainPanel));
    QCOMPARE(Parts(w).MainPanel->currentWidget(), static_cast<QWidget*>(Parts(f.Window()).KVReportForm));
    QCOMPARE(Parts(w).PageCommands->ShownPageIndex(), 4);
    // The next page after the report is the instrument page, built now.
    Parts(w).PageCommands->NextItemClick();
    QVERIFY(Parts(w).MeterFrameForm_1);
    QCOMPARE(Parts(w).PageList[0], static_cast<QWidget*>(Parts(w).MeterFrameForm_1));
    QCOMPARE(Parts(w).MeterFrameForm_1->parentWidget(), static_cast<QWidget*>(Parts(w).MainPanel));
    QCOMPARE(Parts(w).MainPanel->currentWidget(), static_cast<QWidget*>(Parts(w).MeterFrameForm_1));
    QCOMPARE(Parts(w).PageCommands->ShownPageIndex(), 0);
    Parts(w).SetupBtn->trigger();
    QCOMPARE(Parts(w).MainPanel->currentWidget(), static_cast<QWidget*>(Parts(w).SetupForm));
    Parts(w).PageCommands->SelectPage(PageInstrument);
    QCOMPARE(Parts(w).MainPanel->currentWidget(), static_cast<QWidget*>(Parts(w).MeterFrameForm_1));
    QCOMPARE(Parts(w).MainPanel->count(), 5);
  }

  void pagesGoWithTheWindow() {
    QList<QPointer<QObject>> pages;
    {
      MainFormFixture f;
      f.Window().SelectPage(PageInstrument);
      f.Window().SelectPage(PageReport);
      TMainForm& w = f.Window();
      QVERIFY(Parts(w).SampleForm && Parts(w).StdForm && Parts(w).SetupForm && Parts(w).KVReportForm &&
              Parts(w).TestForm && Parts(w).ScanForm && Parts(w).SaParamForm);
      QVERIFY(Parts(w).MeterFrameForm_1);
      pages = {Parts(w).SampleForm.Built(), Parts(w).StdForm.Built(), Parts(w).KVReportForm.Built(),
               Parts(w).TestForm.Built(), Parts(w).SaParamForm.Built()};
    }
    for (const QPointer<QObject>& page : pages) QVERIFY(page.isNull());
  }

  // The keep-alive thread's live-display mark follows the sample page's
  // Play, Pause and Stop at once, with no tick of the window.
  void keepAliveMarkFollowsTheLiveDisplay() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    Parts(w).TestTimer->stop();
    w.SelectPage(PageSample);
    TSampleForm* page = Parts(w).SampleForm.Built();
    QVERIFY(page && Parts(w).StartupConnection);
    const std::atomic<uint8_t>& mark = Parts(w).StartupConnection->KeepAliveLiveShown;
    QCOMPARE(mark.load(), uint8_t(0));
    page->PlotFrame(0)->PlayBtn->click();
    QCOMPARE(mark.load(), uint8_t(1));
    page->PlotFrame(0)->PauseBtn->click();
    QCOMPARE(mark.load(), uint8_t(0));
    page->PlotFrame(0)->PlayBtn->click();
    page->PlotFrame(0)->StopBtn->click();
    QCOMPARE(mark.load(), uint8_t(0));
  }

  // In a window of 800 x 600 every tool button that shows keeps its whole
  // caption, also after a caption grew ("Stop cooling"); buttons without
  // room go to the bar's extension menu.
  void toolCaptionsWholeAt800x600() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    w.resize(800, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QToolBar* bar = w.findChild<QToolBar*>(QStringLiteral("ToolBar"));
    QVERIFY(bar);
    const auto check = [bar] {
      int shown = 0;
      for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        if (!button->isVisible() || !button->defaultAction() || button->objectName() == "qt_toolbar_ext_button")
          continue;
        ++shown;
        QVERIFY2(button->width() >= button->sizeHint().width(),
                 qPrintable(QString("%1: %2 of %3").arg(button->text()).arg(button->width()).arg(button->sizeHint().width())));
      }
      QVERIFY(shown >= 4);
    };
    check();
    if (QTest::currentTestFailed()) return;
    Parts(w).CoolingToolButton->setText(QStringLiteral("Stop cooling"));
    QTRY_VERIFY(bar->findChild<QToolButton*>(QStringLiteral("CoolingToolButtonButton"))->sizeHint().width() > 0);
    QApplication::processEvents();
    check();
  }

  void statusPanels() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    TStatusBar* bar = Parts(w).StatusBar;
    QCOMPARE(bar->PanelWidth(0), 200);
    QCOMPARE(bar->PanelWidth(1), 240);
    QCOMPARE(bar->PanelWidth(2), 200);
    QVERIFY(bar->PanelWidth(3) >= 50);
    QCOMPARE(Part<TMyGuage>(w, "Guage")->parentWidget(), static_cast<QWidget*>(bar));
    QCOMPARE(Part<TMyGuage>(w, "Guage")->ForeColor(), clNavy);
    QVERIFY(!Part<TMyGuage>(w, "Guage")->ShowText());
    w.ShowProgress(200, 50);
    QCOMPARE(Part<TMyGuage>(w, "Guage")->Max(), 200);
    QCOMPARE(Part<TMyGuage>(w, "Guage")->Position(), 50);

    QCOMPARE(w.StatePanelText(), QStringLiteral("Offline"));
    w.ShowBusy(QStringLiteral("Measuring..."));
    QCOMPARE(w.StatePanelText(), QStringLiteral("Measuring..."));
    w.ShowBusy(QString(), true, QIcon());
    QCOMPARE(w.StatePanelText(), QStringLiteral("Offline"));
    QVERIFY(Parts(w).BusyIcon.isNull());
    QCOMPARE(w.UserPanelText(), QStringLiteral("analyst"));

    QCOMPARE(Parts(w).AtomTemDataPanel->text(), QString::fromUtf8("Temp. :--  \u00B0C"));
    QCOMPARE(Parts(w).WarnPanel->text(), QStringLiteral("Sensor: unknown"));
    QCOMPARE(Parts(w).FluxPanel->text(), QStringLiteral("Main gas: --- Aux gas:--- mL/min"));
    QVERIFY(Parts(w).ACurrentPanel->isHidden() && Parts(w).BCurrentPanel->isHidden() &&
            Parts(w).CCurrentPanel->isHidden());
    QVERIFY(Part<QWidget>(w, "Panel1")->isHidden());
    QVERIFY(Part<QLabel>(w, "BPumpPressurePanel")->isHidden());

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(Part<QWidget>(w, "Panel1")->isVisible());
    QVERIFY(Parts(w).Panel2->isVisible());
    QCOMPARE(Parts(w).Panel2->text(), QStringLiteral("Bottle Pressure: unknown"));
    QCOMPARE(Part<TMyGuage>(w, "Guage")->geometry(), bar->PanelRect(2));
    // The owner-drawn panels paint without trouble.
    QVERIFY(!bar->grab().isNull());
  }

  void debugMode_data() {
    QTest::addColumn<bool>("debug");
    QTest::newRow("normal") << false;
    QTest::newRow("debug") << true;
  }
  void debugMode() {
    QFETCH(bool, debug);
    MainFormFixture f(debug);
    TMainForm& w = f.Window();
    QCOMPARE(Part<QToolBar>(w, "ToolBar")->isEnabled(), !debug);
    QCOMPARE(Part<QToolBar>(w, "ModuleBar")->isEnabled(), !debug);
    QCOMPARE(w.MenuItem("ChangeBriItem")->isVisible(), debug);
    QVERIFY(w.MenuItem("StartSelfCheckingS1")->isVisible());
    QCOMPARE(w.UserPanelText(), debug ? QStringLiteral("0Pack/sec.") : QStringLiteral("analyst"));
    QCOMPARE(w.findChild<QTimer*>(QStringLiteral("PacketRateTimer")) != nullptr, debug);
  }

  void localeGating_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::China) << true;
    QTest::newRow("zh_TW") << QLocale(QLocale::Chinese, QLocale::Taiwan) << false;
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << false;
  }
  void localeGating() {
    QFETCH(QLocale, locale);
    QFETCH(bool, enabled);
    MainFormFixture f(false, QStringLiteral("000000000"), locale);
    TMainForm& w = f.Window();
    QCOMPARE(w.MenuItem("RunLumiscribe")->isEnabled(), enabled);
    QCOMPARE(w.MenuItem("StartSelfCheckingS1")->isEnabled(), enabled);
    QCOMPARE(w.MenuItem("HelpItem")->isEnabled(), enabled);
    // A greyed item says why, in its tool tip (shown by its menu) and in
    // the status bar.
    for (const char* name : {"RunLumiscribe", "StartSelfCheckingS1", "HelpItem"}) {
      QAction* item = w.MenuItem(name);
      QCOMPARE(item->statusTip().contains(QLatin1String("Chinese (China)")), !enabled);
      if (!enabled) QCOMPARE(item->toolTip(), item->statusTip());
    }
    QVERIFY(enabled || w.Menu(TMainForm::MainMenu::System)->toolTipsVisible());
    QVERIFY(enabled || w.Menu(TMainForm::MainMenu::Help)->toolTipsVisible());
  }

  void logDatabaseConnection() {
    MainFormFixture without;
    QVERIFY(Parts(without.Window()).AdoConnectionString.isEmpty());
    // One main window at a time: each makes the program-wide tool windows.
    without.CloseWindow();
    QTemporaryDir dir;
    QFile mdb(dir.filePath(QStringLiteral("qelto.mdb")));
    QVERIFY(mdb.open(QIODevice::WriteOnly));
    mdb.close();
    SetProgramFolder(dir.path());
    TMainForm w(without.GetInstrument(), without.GetMethod(), without.GetMeasurement(), without.GetSession(),
                without.GetLabDatabase());
    QCOMPARE(Parts(w).AdoConnectionString,
             QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=") + QFileInfo(mdb).absoluteFilePath());
  }

  void lastUserFollowsPrintOption() {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    {
      MainFormFixture f(false, QStringLiteral("0"), english,
                        [](Instrument&, Method& method) { method.ReportInfo.IsPrintOptInfo = 0; });
      QCOMPARE(f.GetMethod().SystemParams.LastUser, QString());
    }
    MainFormFixture f(false, QStringLiteral("0"), english,
                      [](Instrument&, Method& method) { method.ReportInfo.IsPrintOptInfo = 1; });
    QCOMPARE(f.GetMethod().SystemParams.LastUser, QStringLiteral("analyst"));
  }

  void caption() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    QCOMPARE(w.windowTitle(), QStringLiteral("Corvane"));
    w.UpdateCaption(QStringLiteral("/data/runs/lead.met"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Corvane - lead.met"));
    w.UpdateCaption(QStringLiteral("C:\\Data\\old.afd"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Corvane - old.afd"));
    w.UpdateCaption(QString());
    QCOMPARE(w.windowTitle(), QStringLiteral("Corvane"));
  }

  void refreshStatusPanels_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<QList<int>>("elements");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("widths");
    const QList<int> usual{0, 2, 8};
    QTest::newRow("A") << 0 << usual << QStringList{"Zn", "old", "old"} << QList<int>{145, 1, 1};
    QTest::newRow("B+C") << 5 << usual << QStringList{"old", "As", "Hg"} << QList<int>{1, 145, 145};
    QTest::newRow("A+B+C") << 6 << usual << QStringList{"Zn", "As", "Hg"} << QList<int>{145, 145, 145};
    // No element on A: its title keeps its text outside configuration 0.
    QTest::newRow("A+B, A empty") << 3 << QList<int>{11, 2, 8} << QStringList{"old", "As", "old"}
                                  << QList<int>{145, 145, 1};
    QTest::newRow("A alone, empty") << 0 << QList<int>{11, 2, 8} << QStringList{"Null", "old", "old"}
                                    << QList<int>{145, 1, 1};
    QTest::newRow("no configuration") << 255 << usual << QStringList{"old", "old", "old"}
                                      << QList<int>{145, 145, 145};
  }
  void refreshStatusPanels() {
    QFETCH(int, config);
    QFETCH(QList<int>, elements);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, widths);
    MainFormFixture f;
    TMainForm& w = f.Window();
    TLampPanel* lamps[3] = {&Parts(w).LampA, &Parts(w).LampB, &Parts(w).LampC};
    for (TLampPanel* lamp : lamps) lamp->TitlePanel->setText(QStringLiteral("old"));
    f.GetMethod().ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    for (int c = 0; c < 3; ++c) f.GetMethod().ChannelParams.Element[c] = static_cast<uint16_t>(elements[c]);
    LinkTestAccess::AtomizerTemperature(LinkTestAccess::WritableStatus(f.GetInstrument())) = 812;
    w.RefreshStatusPanels();
    QVERIFY(!Part<QWidget>(w, "Panel1")->isHidden());
    // No link: the temperature Status holds is no reading to show.
    QCOMPARE(Parts(w).AtomTemDataPanel->text(), QString::fromUtf8("Temp. :--  \u00B0C"));
    for (int c = 0; c < 3; ++c) {
      QCOMPARE(lamps[c]->TitlePanel->text(), titles[c]);
      QCOMPARE(lamps[c]->Panel->width(), widths[c]);
    }
  }

  void refreshLampCurrents_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<QList<bool>>("shown");
    QTest::newRow("A") << 0 << QList<bool>{true, false, false};
    QTest::newRow("C") << 2 << QList<bool>{false, false, true};
    QTest::newRow("A+C") << 4 << QList<bool>{true, false, true};
    QTest::newRow("A+B+C") << 6 << QList<bool>{true, true, true};
  }
  void refreshLampCurrents() {
    QFETCH(int, config);
    QFETCH(QList<bool>, shown);
    MainFormFixture f;
    TMainForm& w = f.Window();
    f.GetMethod().ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    f.GetMethod().ChannelParams.Element[0] = 9;  // Pb
    f.GetMethod().ChannelParams.Element[1] = 2;  // As
    f.GetMethod().ChannelParams.Element[2] = 8;  // Hg: no auxiliary current
    f.GetMethod().LampParams.MainCurrent[0] = 60;
    f.GetMethod().LampParams.AuxCurrent[0] = 30;
    f.GetMethod().LampParams.MainCurrent[1] = 45;
    f.GetMethod().LampParams.AuxCurrent[1] = 25;
    f.GetMethod().LampParams.MainCurrent[2] = 30;
    f.GetMethod().LampParams.AuxCurrent[2] = 35;
    w.RefreshLampCurrents();
    QLabel* panels[3] = {Parts(w).ACurrentPanel, Parts(w).BCurrentPanel, Parts(w).CCurrentPanel};
    const QString texts[3] = {"A: Pb Main I:60 mA Aux I:30 mA", "B: As Main I:45 mA Aux I:25 mA",
                              "C: Hg Main I:30 mA Aux I:0 mA"};
    for (int c = 0; c < 3; ++c) {
      QCOMPARE(!panels[c]->isHidden(), shown[c]);
      if (shown[c]) QCOMPARE(panels[c]->text(), texts[c]);
    }
    f.GetMethod().LampParams = LAMP_PARAMS();
  }

  // Maximised on an 800-pixel wide screen with every lamp's currents shown, the
  // window stays on the screen: the status rows' panels give up the end of
  // their texts rather than widen it (they asked for over 1,000 pixels).
  void windowFitsTheSmallScreen() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    f.GetMethod().ChannelParams.ChannelConfig = 6;
    for (int c = 0; c < 3; ++c) f.GetMethod().ChannelParams.Element[c] = static_cast<uint16_t>(2 + c);
    w.RefreshLampCurrents();
    const QRect area = w.screen()->availableGeometry();
    QCOMPARE(area.width(), 800);
    w.setGeometry(area);
    w.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!Parts(w).CCurrentPanel->isHidden());
    QVERIFY2(w.minimumSizeHint().width() <= area.width(), qPrintable(QString::number(w.minimumSizeHint().width())));
    QTRY_VERIFY2(w.width() <= area.width(), qPrintable(QString::number(w.width())));
    QCOMPARE(Parts(w).CCurrentPanel->text().left(2), QStringLiteral("C:"));
  }

  void connectHostActsOnTheWindows() {
    {
      MainFormFixture f;
      TMainForm& w = f.Window();
      IConnectHost* host = f.GetInstrument().ConnectHost();
      QVERIFY(host);
      host->SetBlankLimitText(QStringLiteral("5"));
      QCOMPARE(Parts(w).SetupForm->MeasureSettingsTab().BlankLimitEdit->text(), QStringLiteral("5"));
      host->SetPressureText(QStringLiteral("Bottle Pressure: normal"));
      QCOMPARE(Parts(w).Panel2->text(), QStringLiteral("Bottle Pressure: normal"));
      Parts(w).FireBtn->setEnabled(false);
      Parts(w).FireBtn->setText(QStringLiteral("Fire off"));
      Parts(w).HeatBtn->setText(QStringLiteral("Heater Off"));
      host->ResetAtomizerControls();
      QVERIFY(Parts(w).FireBtn->isEnabled());
      QCOMPARE(Parts(w).FireBtn->text(), QStringLiteral("Ignite"));
      QCOMPARE(Parts(w).FireBtn->data().toInt(), 14);
      QCOMPARE(Parts(w).HeatBtn->text(), QStringLiteral("Heater On"));
      QCOMPARE(Parts(w).HeatBtn->data().toInt(), 16);
      host->SetStopButtonEnabled(false);
      QVERIFY(!Parts(w).StopBtn->isEnabled());
      f.GetMethod().ChannelParams.ChannelConfig = 0;
      f.GetMethod().ChannelParams.Element[0] = 9;
      host->RefreshLampCurrents();
      QVERIFY(!Parts(w).ACurrentPanel->isHidden());
      // The window takes its host away from the instrument when it goes.
      f.CloseWindow();
      QVERIFY(!f.GetInstrument().ConnectHost());
    }
  }

  // A change of the results, told by the measurement, makes the data file
  // unsaved; once the window is gone it reaches nothing.
  void resultsChangedReachesTheWindow() {
    MainFormFixture f;
    FILE_HEAD& head = f.Window().SampleFileCommands().File().Head;
    head.LoadedFlag = 1;
    emit f.GetMeasurement().ResultsChanged();
    QCOMPARE(head.LoadedFlag, uint8_t(0));
    f.CloseWindow();
    emit f.GetMeasurement().ResultsChanged();
  }

  void methodFileCommands() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    ScriptedPresenter presenter;
    f.GetMethod().ChannelParams.ChannelConfig = 3;
    f.GetMethod().ChannelParams.Element[0] = 2;  // As
    f.GetMethod().ChannelParams.Element[1] = 8;  // Hg
    const QString path = QDir(f.Folder()).filePath(QStringLiteral("Data/arsenic.met"));
    presenter.QueueSaveFile(path);
    w.MenuItem("SaveMethodItem")->trigger();
    QVERIFY(QFile::exists(path));
    QCOMPARE(w.windowTitle(), QStringLiteral("Corvane - arsenic.met"));

    f.GetMethod().ChannelParams.ChannelConfig = 0;
    f.GetMethod().ChannelParams.Element[0] = 0;
    w.UpdateCaption(QString());
    presenter.QueueOpenFile(path);
    w.MenuItem("OpenMethodItem")->trigger();
    QCOMPARE(int(f.GetMethod().ChannelParams.ChannelConfig), 3);
    QCOMPARE(w.windowTitle(), QStringLiteral("Corvane - arsenic.met"));
    // The windows follow the loaded method.
    QCOMPARE(Parts(w).FirstTitlePanel->text(), QStringLiteral("As"));
    QCOMPARE(Parts(w).SecondTitlePanel->text(), QStringLiteral("Hg"));
    QVERIFY(!Parts(w).ACurrentPanel->isHidden() && !Parts(w).BCurrentPanel->isHidden() &&
            Parts(w).CCurrentPanel->isHidden());
    QCOMPARE(w.Method().MethodFileName, path);
    QVERIFY(presenter.Texts().isEmpty());
  }

  // On the report page the Export command and the ExportResult button run
  // the result export: each filter writes its own format, the gauge and
  // the busy text end empty.
  void reportPageExportsTheResultTable() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    ScriptedPresenter presenter;
    f.GetMethod().ChannelParams.ChannelConfig = 0;
    f.GetMethod().ChannelParams.Element[0] = 2;  // As
    SAMPLE_PARAMS unknown;
    unknown.SetNo(QStringLiteral("1"));
    unknown.SetName(QStringLiteral("river"));
    f.GetMeasurement().UnkList.Add(unknown);
    Parts(w).ReportBtn->trigger();
    QAction* exportItem = w.findChild<QAction*>(QStringLiteral("ExportItem"));
    QVERIFY(exportItem && exportItem->isEnabled());
    const QDir dir(f.Folder());
    presenter.QueueSaveFile(dir.filePath(QStringLiteral("results")), 1);
    exportItem->trigger();
    presenter.QueueSaveFile(dir.filePath(QStringLiteral("results")), 2);
    exportItem->trigger();
    presenter.QueueSaveFile(dir.filePath(QStringLiteral("results")), 3);
    Parts(f.Window()).KVReportForm->ExportDataBtn->click();
    for (const char* name : {"results.odt", "results.xlsx", "results.txt"})
      QVERIFY2(QFileInfo(dir.filePath(QString::fromLatin1(name))).size() > 0, name);
    QVERIFY(QFile(dir.filePath(QStringLiteral("results.txt"))).open(QIODevice::ReadOnly));
    QCOMPARE(presenter.FileRequests().size(), 3);
    QVERIFY(presenter.Texts().isEmpty());
    QCOMPARE(Part<TMyGuage>(w, "Guage")->Position(), 0);
    QCOMPARE(Part<TMyGuage>(w, "Guage")->Max(), 4 * ExportDataRowCount(f.GetMeasurement()));
    QVERIFY(ExportDataRowCount(f.GetMeasurement()) >= 1);
    QCOMPARE(Parts(w).StatusBar->PanelText(1), QString());
    f.GetMeasurement().ClearSampleLists();
  }

  void closeAskedFirst() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    w.show();
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDCANCEL);  // exit question
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(presenter.Texts().size(), 1);
    QVERIFY(!f.GetSession().ExitRequested.load());
  }

  // Unsaved results at the exit, in a file of no name: after the exit
  // question comes the save question of New and Open; Yes saves under the
  // name chosen in the save dialog, No drops the results, Cancel keeps the
  // program open and asks nothing more.
  void closeAsksToSaveUnsavedResults_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("yes saves") << int(IDYES) << true;
    QTest::newRow("no discards") << int(IDNO) << true;
    QTest::newRow("cancel stays") << int(IDCANCEL) << false;
  }
  void closeAsksToSaveUnsavedResults() {
    QFETCH(int, answer);
    QFETCH(bool, closes);
    MainFormFixture f;
    TMainForm& w = f.Window();
    w.show();
    SAMPLE_PARAMS measured;
    measured.SetName(QStringLiteral("S1"));
    measured.Measured = 1;
    f.GetMeasurement().UnkList.Add(measured);
    emit f.GetMeasurement().ResultsChanged();
    const QString path = f.Folder() + QStringLiteral("/Data/kept.afd");
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDOK);  // exit
    presenter.QueueAnswer(answer);
    presenter.QueueSaveFile(path, 1);
    presenter.QueueAnswer(IDNO);  // no washing
    QCOMPARE(w.close(), closes);
    QCOMPARE(w.isVisible(), !closes);
    QStringList expected = {QStringLiteral("Exit Corvane system or not?"),
                            QStringLiteral("Warning: The file is not saved. Save it or not?")};
    if (closes) expected << QStringLiteral("Wash before exit?\nWithout the washing (No) the gas, the high voltage and the lamps stay on.");
    QCOMPARE(presenter.Texts(), expected);
    QCOMPARE(QFile::exists(path), answer == IDYES);
    QCOMPARE(f.GetSession().ExitRequested.load(), closes);
    f.GetSession().ExitRequested = false;
    f.GetMeasurement().ClearSampleLists();
  }

  // A close from inside a measurement's wait asks its question first; once
  // confirmed the run is asked to stop, and the window closes after the run
  // has unwound (the wash question then).
  void closeDuringRunAsksThenStopsTheRun() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    w.show();
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDOK);  // exit
    presenter.QueueAnswer(IDNO);  // no washing
    auto run = std::make_optional<LinkOperationGuard>(w.GetInstrument().Operations(),
                                                      [&w] { Parts(w).SampleForm->Procedure().StopForClose(); });
    QVERIFY(!w.close());
    QCOMPARE(presenter.Texts().size(), 1);
    QVERIFY(Parts(f.Window()).SampleForm->PageRunState().StopRequest);
    QVERIFY(f.GetSession().ExitRequested.load());
    QVERIFY(!w.close());  // a second request changes nothing
    QCOMPARE(presenter.Texts().size(), 1);
    QVERIFY(w.isVisible());
    // The close waits on the guard, not on a timer: what is posted runs
    // now and must leave the window as it is.
    QCoreApplication::processEvents();
    QVERIFY(w.isVisible());
    run.reset();
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(presenter.Texts().size(), 2);
    f.GetSession().ExitRequested = false;
  }

  // While an operation holds the link the close asks first: Cancel leaves
  // the operation untouched (its stop never runs, nothing is shown); a
  // confirmed close stops it and shows that the program closes after it.
  void closeDuringLinkOperationAsksFirst() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    w.show();
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDCANCEL);  // exit question
    int stops = 0;
    auto operation = std::make_optional<LinkOperationGuard>(w.GetInstrument().Operations(), [&stops] { ++stops; });
    QVERIFY(!w.close());
    QCOMPARE(presenter.Texts().size(), 1);
    QCOMPARE(stops, 0);
    QVERIFY(!f.GetSession().ExitRequested.load());
    QVERIFY(!w.findChild<TManualWarnForm*>(QStringLiteral("CloseNotice")));
    QCoreApplication::processEvents();
    QVERIFY(w.isVisible());

    presenter.QueueAnswer(IDOK);  // exit question
    presenter.QueueAnswer(IDNO);  // no washing
    QVERIFY(!w.close());
    QCOMPARE(stops, 1);
    // The deferred close is shown, in the status bar and a notice that
    // leaves the window usable.
    auto* notice = w.findChild<TManualWarnForm*>(QStringLiteral("CloseNotice"));
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->Text(), TMainForm::CloseDeferredText());
    QCOMPARE(w.StatePanelText(), TMainForm::CloseDeferredText());
    QVERIFY(!QApplication::activeModalWidget());
    QCoreApplication::processEvents();
    QVERIFY(w.isVisible());
    QCOMPARE(presenter.Texts().size(), 2);
    operation.reset();
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(presenter.Texts().size(), 3);
    f.GetSession().ExitRequested = false;
  }

  // The status texts that tell the analyst what is going on are read
  // whole in the window at its smallest size (the default is maximised),
  // and the panels right of them stay on the bar: a text wider than the
  // panels can give room for widens the window.
  void statusTextsAreReadWhole_data() {
    QTest::addColumn<int>("panel");  // 0 the status line, 1 the busy panel
    QTest::addColumn<QString>("text");
    QTest::newRow("deferred close") << 1 << TMainForm::CloseDeferredText();
    QTest::newRow("upload running") << 1 << QString::fromUtf8(_UploadBusyStr);
    QTest::newRow("nothing uploaded") << 0 << QString::fromUtf8(_UploadNothingStr);
    QTest::newRow("uploaded") << 0
                              << QString::fromUtf8(_UploadDoneStr).arg(12).arg("/home/analyst/Lab/laboratory.sqlite");
  }
  void statusTextsAreReadWhole() {
    QFETCH(int, panel);
    QFETCH(QString, text);
    MainFormFixture f;
    TMainForm& w = f.Window();
    w.show();
    w.resize(w.minimumSizeHint());
    TStatusBar* bar = Parts(w).StatusBar;
    QTRY_VERIFY(bar->width() > 0 && bar->width() <= w.width());
    if (panel == 0)
      w.ShowStatus(text);
    else
      w.ShowBusy(text);
    QTRY_VERIFY(bar->PanelRect(TStatusBar::kPanelCount - 1).right() < bar->width());
    const QRect shown = bar->PanelRect(panel);
    const int indent = panel == 1 ? 22 : 2;  // the state picture
    QVERIFY2(shown.width() - indent >= bar->fontMetrics().horizontalAdvance(text),
             qPrintable(QStringLiteral("%1 of %2").arg(shown.width()).arg(bar->fontMetrics().horizontalAdvance(text))));
    for (int p = 0; p < TStatusBar::kPanelCount; ++p)
      QVERIFY2(bar->PanelRect(p).right() < bar->width(), qPrintable(QString::number(p)));
  }

  void closeStoresLayouts() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    w.show();
    Parts(f.Window()).SampleForm->SampleFrame()->setGeometry(10, 220, 500, 300);
    Parts(f.Window()).StdForm->Frame(1)->move(30, 40);
    ScriptedPresenter presenter;
    presenter.QueueAnswer(IDOK);  // exit
    presenter.QueueAnswer(IDNO);  // no washing
    QVERIFY(w.close());
    QCOMPARE(f.GetMethod().SmpLayouts[3].Left, 10);
    QCOMPARE(f.GetMethod().SmpLayouts[3].Top, 220);
    QCOMPARE(f.GetMethod().SmpLayouts[3].Width, 500);
    QCOMPARE(f.GetMethod().SmpLayouts[3].Height, 300);
    QCOMPARE(f.GetMethod().StdLayouts[1].Left, 30);
    QCOMPARE(f.GetMethod().StdLayouts[1].Top, 40);
  }
};

QTEST_MAIN(tst_MainForm)
#include "tst_MainForm.moc"
