// The refreshers, tool-bar and menu switches and context help, acting on a
// real main window with its pages.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStringLiteral>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "measure/SampleGridModel.h"
#include "measure/SampleGridView.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "measure/TStdForm.h"
#include "measure/TStdFrameForm.h"
#include "setup/TSetupForm.h"
#include "shell/HtmlHelp.h"
#include "link/Instrument.h"
#include "shell/MainFormFixture.h"
#include "shell/ReferenceBeam.h"
#include "shell/SharedWindowRoutines.h"
#include "support/FreshState.h"
#include "support/ScriptedPresenter.h"
#include "shell/TStatusBar.h"

namespace {
// Channel colours: A red, B blue, C green (0x00BBGGRR).
constexpr int32_t kColors[3] = {0x0000FF, 0xFF0000, 0x008000};
// The same colours as kColors in the same channel order, with the bytes turned round: 0xFF0000 is
// blue there because the high byte is blue, so it pairs with QColor(0, 0, 255).
const QColor kQColors[3] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 128, 0)};

// Reads the role the tests also write when they mark a label, so a marked and a refreshed label
// can be compared directly.
QColor FontColor(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

// Takes element numbers for channels A, B and C. The tests below show 0 as Zn, 2 as As, 3 as Se, 4
// as Cd, 10 as Bi and 11 as no element.
void SetElements(Method& method, int a, int b, int c) {
  method.ChannelParams.Element[0] = static_cast<uint16_t>(a);
  method.ChannelParams.Element[1] = static_cast<uint16_t>(b);
  method.ChannelParams.Element[2] = static_cast<uint16_t>(c);
}
}  // namespace

// The window tests follow one pattern: set the method's parameters, mark the widgets with a value
// the refresher would not produce, call the refresher directly, then read the widgets back through
// Parts.
class tst_WindowRefreshers : public QObject {
  Q_OBJECT

 private slots:
  // Configurations 0 to 2 use one channel, 3 to 5 a pair and 6 all three. The channels in use fill
  // the panel rows from the top: for 5 (B+C) row 0 takes B's colour, row 1 takes C's and row 2 is
  // left alone.
  void channelColors_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<QList<int>>("rows");  // channel whose colour each panel row gets; -1 untouched
    QTest::newRow("A") << 0 << QList<int>{0, -1, -1};
    QTest::newRow("B") << 1 << QList<int>{1, -1, -1};
    QTest::newRow("C") << 2 << QList<int>{2, -1, -1};
    QTest::newRow("A+B") << 3 << QList<int>{0, 1, -1};
    QTest::newRow("A+C") << 4 << QList<int>{0, 2, -1};
    QTest::newRow("B+C") << 5 << QList<int>{1, 2, -1};
    QTest::newRow("A+B+C") << 6 << QList<int>{0, 1, 2};
    QTest::newRow("above 6") << 7 << QList<int>{-1, -1, -1};
  }
  void channelColors() {
    QFETCH(int, config);
    QFETCH(QList<int>, rows);
    MainFormFixture f;
    TMainForm& w = f.Window();
    QLabel* titles[3] = {Parts(w).FirstTitlePanel, Parts(w).SecondTitlePanel, Parts(w).ThirdTitlePanel};
    QLabel* currents[3] = {Parts(w).ACurrentPanel, Parts(w).BCurrentPanel, Parts(w).CCurrentPanel};
    // Differs from all three channel colours, so a label the refresher skipped can be told from
    // one it painted.
    const QColor untouched(1, 2, 3);
    for (int i = 0; i < 3; ++i) {
      for (QLabel* label : {titles[i], currents[i]}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, untouched);
        label->setPalette(pal);
      }
    }
    for (int c = 0; c < 3; ++c) f.GetMethod().SystemParams.Color[c] = kColors[c];
    f.GetMethod().ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    RefreshChannelColors(f.GetMethod(), &Parts(f.Window()).Labels, &Parts(f.Window()).Pages);
    for (int i = 0; i < 3; ++i) {
      // For configuration 4 the rows are {0, 2, -1}: the first row must be red, the second green,
      // and the third must keep the marker colour.
      const QColor expected = rows[i] < 0 ? untouched : kQColors[rows[i]];
      QCOMPARE(FontColor(titles[i]), expected);
      QCOMPARE(FontColor(currents[i]), expected);
    }
    // The setup page and the plots follow the colours whatever the configuration.
    QLabel* panels[3] = {Parts(w).SetupForm->InstrumentSettingsTab().FirstColorPanel,
                         Parts(w).SetupForm->InstrumentSettingsTab().SecondColorPanel,
                         Parts(w).SetupForm->InstrumentSettingsTab().ThirdColorPanel};
    for (int c = 0; c < 3; ++c) {
      // These panels show the colour as their background, so the Window role is read and not the
      // text role.
      QCOMPARE(panels[c]->palette().color(QPalette::Window), kQColors[c]);
      // The series keeps its colour as a 0x00BBGGRR number, so it is compared with kColors and
      // needs no conversion.
      QCOMPARE(Parts(f.Window()).SampleForm->Plot(c)->GetSeries(0)->LineColor(), kColors[c]);
    }
  }

  // The grid has four fixed columns and one for each channel in use, so 5, 6 or 7. The repeat list
  // has "No." and one column for each channel in use.
  void sampleColumns_data() {
    QTest::addColumn<int>("config");
    QTest::addColumn<int>("gridColumns");
    QTest::addColumn<QStringList>("repeatColumns");
    QTest::newRow("A") << 0 << 5 << QStringList{"No.", "Zn"};
    QTest::newRow("C") << 2 << 5 << QStringList{"No.", ""};  // no element on C
    QTest::newRow("A+B") << 3 << 6 << QStringList{"No.", "Zn", "As"};
    QTest::newRow("B+C") << 5 << 6 << QStringList{"No.", "As", ""};
    QTest::newRow("A+B+C") << 6 << 7 << QStringList{"No.", "Zn", "As", ""};
  }
  // Elements 0, 2 and 11 give A "Zn", B "As" and C an empty heading: a channel in use without an
  // element keeps its column.
  void sampleColumns() {
    QFETCH(int, config);
    QFETCH(int, gridColumns);
    QFETCH(QStringList, repeatColumns);
    MainFormFixture f;
    SetElements(f.GetMethod(), 0, 2, 11);
    f.GetMethod().ChannelParams.ChannelConfig = static_cast<uint16_t>(config);
    QTreeWidget* list = Parts(f.Window()).SampleForm->SampleFrame()->RepeatList;
    // Starts with five columns, more than any configuration needs, so the refresher has to remove
    // the surplus as well as rename the rest.
    list->setHeaderLabels({"No.", "x", "y", "z", "w"});
    RefreshSampleColumns(f.GetMethod(), &Parts(f.Window()).Pages);
    QCOMPARE(Parts(f.Window()).SampleForm->SampleFrame()->Grid->Model()->columnCount(), gridColumns);
    QCOMPARE(list->columnCount(), repeatColumns.size());
    for (int column = 0; column < repeatColumns.size(); ++column) {
      QCOMPARE(list->headerItem()->text(column), repeatColumns[column]);
      if (column > 0) QCOMPARE(list->columnWidth(column), 70);
    }
  }

  // 9 lies outside the configurations 0 to 6. The grid is given nine columns beforehand, a count
  // none of them produces, so any rebuilding of the columns would show.
  void sampleColumnsIgnoreUnknownConfiguration() {
    MainFormFixture f;
    f.GetMethod().ChannelParams.ChannelConfig = 9;
    Parts(f.Window()).SampleForm->SampleFrame()->SetColumnCount(9);
    RefreshSampleColumns(f.GetMethod(), &Parts(f.Window()).Pages);
    QCOMPARE(Parts(f.Window()).SampleForm->SampleFrame()->Grid->Model()->columnCount(), 9);
  }

  // Channel B has element 11, none, and for it both refreshers leave the old text standing where
  // one might expect it to be cleared.
  void titlesAndElements() {
    MainFormFixture f;
    SetElements(f.GetMethod(), 3, 11, 10);  // Se, none, Bi
    for (int c = 0; c < 3; ++c) Parts(f.Window()).SampleForm->Plot(c)->TopAxis()->SetTitle(QStringLiteral("old"));
    Parts(f.Window()).SetupForm->InstrumentSettingsTab().SecondElement->setText(QStringLiteral("old"));
    RefreshAxisTitles(f.GetMethod(), &Parts(f.Window()).Pages);
    QCOMPARE(Parts(f.Window()).SampleForm->Plot(0)->TopAxis()->Title(), QStringLiteral("IF -- Se"));
    QCOMPARE(Parts(f.Window()).SampleForm->Plot(1)->TopAxis()->Title(), QStringLiteral("old"));
    QCOMPARE(Parts(f.Window()).SampleForm->Plot(2)->TopAxis()->Title(), QStringLiteral("IF -- Bi"));
    RefreshSetupElements(f.GetMethod(), &Parts(f.Window()).Pages);
    QCOMPARE(Parts(f.Window()).SetupForm->InstrumentSettingsTab().FirstElement->text(), QStringLiteral("Se"));
    QCOMPARE(Parts(f.Window()).SetupForm->InstrumentSettingsTab().SecondElement->text(), QStringLiteral("old"));
    QCOMPARE(Parts(f.Window()).SetupForm->InstrumentSettingsTab().ThirdElement->text(), QStringLiteral("Bi"));
  }

  // Channels A and B both have no element, yet they end differently: the first frame is always
  // titled, here "Null", while the second keeps its old title.
  void stdElements() {
    MainFormFixture f;
    Parts(f.Window()).StdForm->Frame(1)->TitlePanel->setText(QStringLiteral("old"));
    SetElements(f.GetMethod(), 11, 11, 4);
    RefreshStdElements(&Parts(f.Window()).Pages);
    QCOMPARE(Parts(f.Window()).StdForm->Frame(0)->TitlePanel->text(), QStringLiteral("Null"));
    QCOMPARE(Parts(f.Window()).StdForm->Frame(1)->TitlePanel->text(), QStringLiteral("old"));
    QCOMPARE(Parts(f.Window()).StdForm->Frame(2)->TitlePanel->text(), QStringLiteral("Cd"));
  }

  // The unit number selects the text: 0 is mg/L, 1 is ug/L and 3 is ng/mL. Each channel gets a
  // different unit, so mixed-up channels would be noticed.
  void stdTitles() {
    MainFormFixture f;
    f.GetMethod().StockParams.Unit[0] = 0;
    f.GetMethod().StockParams.Unit[1] = 3;
    f.GetMethod().StockParams.Unit[2] = 1;
    RefreshStdTitles(&Parts(f.Window()).Pages);
    const QString expected[3] = {"Conc. [mg/L]", "Conc. [ng/mL]", "Conc. [ug/L]"};
    for (int c = 0; c < 3; ++c) {
      QCOMPARE(Parts(f.Window()).StdForm->Frame(c)->Plot->BottomAxis()->Title(), expected[c]);
      // The concentration heading of the list must carry the same unit as the plot's bottom axis.
      QCOMPARE(Parts(f.Window()).StdForm->Frame(c)->ListView->headerItem()->text(2), expected[c]);
    }
    f.GetMethod().StockParams = STOCK_PARAMS();
  }

  void plotColors() {
    MainFormFixture f;
    // Gives the greys 0x101010, 0x202020 and 0x303030: one for each plot, and the same whichever
    // way round the colour bytes are read.
    for (int c = 0; c < 3; ++c) f.GetMethod().SystemParams.PlotBackColor[c] = 0x101010 * (c + 1);
    // The two grid switches are set to opposite values so that swapping them would fail.
    // Horizontal lines belong to the left axis and vertical ones to the bottom axis.
    f.GetMethod().SystemParams.ShowHorzGrid = 1;
    f.GetMethod().SystemParams.ShowVertGrid = 0;
    RefreshPlotColors(&Parts(f.Window()).Pages);
    for (int c = 0; c < 3; ++c) {
      TMyPlot* plot = Parts(f.Window()).SampleForm->Plot(c);
      QCOMPARE(plot->BodyColor(), 0x101010 * (c + 1));
      QVERIFY(plot->LeftAxis()->Grid()->Visible());
      QVERIFY(!plot->BottomAxis()->Grid()->Visible());
    }
  }

  // Every refresher must accept null in place of its window parts, since it can be called when no
  // main window exists.
  void refreshersWithoutWindowsDoNothing() {
    Method method;
    const qsizetype windows = QApplication::topLevelWidgets().size();
    // Set so that EnableToolBar has a wait cursor to end even though it is given no window.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RefreshChannelColors(method, nullptr, nullptr);
    RefreshAxisTitles(method, nullptr);
    RefreshSetupElements(method, nullptr);
    RefreshPlotColors(nullptr);
    RefreshStdTitles(nullptr);
    RefreshStdElements(nullptr);
    RefreshSampleColumns(method, nullptr);
    EnableToolBar(nullptr, false);
    EnableMainMenus(nullptr, false);
    // Nothing made a window, and the tool bar's switch still ends the wait
    // cursor of the work before it.
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    QVERIFY(!QApplication::overrideCursor());
  }

  // Switches the bar off as for a running measurement and then on again, checking the actions, the
  // bar's colour, the state text and the cursor.
  void enableToolBar() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    QAction* switched[] = {Parts(w).InstBtn,           Parts(w).StdBtn,         Parts(w).SampleBtn, Parts(w).SetupBtn,
                           Parts(w).ReportBtn,         Parts(w).AutoStartBtn,   Parts(w).StartBtn,  Parts(w).ReCalBtn,
                           Parts(w).TurnLampBtn,       Parts(w).CommBtn,        Parts(w).FireBtn,   Parts(w).HeatBtn,
                           Parts(w).CoolingToolButton, Parts(w).StirToolButton, Parts(w).WashBtn};
    // A busy text and a wait cursor are put up first, because EnableToolBar must end both: the
    // state panel goes back to "Offline" and the override cursor is gone.
    w.ShowBusy(QStringLiteral("Measuring..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Stop works against the rest: switching the bar off must enable it, so it starts disabled
    // here.
    Parts(w).StopBtn->setEnabled(false);
    // Remembered because switching the bar back on restores Save to what the page allows and does
    // not simply enable it.
    const bool saveEnabled = Parts(w).SaveBtn->isEnabled();
    EnableToolBar(&f.Window(), false);
    for (QAction* a : switched) QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    QVERIFY(Parts(w).StopBtn->isEnabled());
    // The file commands go off for the run too, with their menu items.
    for (const char* name : {"NewBtn", "OpenBtn", "SaveBtn", "PrintBtn", "NewItem", "OpenItem", "SaveItem", "PrintItem"})
      QVERIFY2(!w.findChild<QAction*>(QString::fromLatin1(name))->isEnabled(), name);
    // The bar turns grey while it is off; once back on it takes the button colour of the window's
    // palette.
    QCOMPARE(w.ModuleBarColor(), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(w.StatePanelText(), QStringLiteral("Offline"));
    QVERIFY(!QApplication::overrideCursor());
    EnableToolBar(&f.Window(), true);
    for (QAction* a : switched) {
      if (a == Parts(w).InstBtn) continue;  // hidden, so never reported enabled
      QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    }
    // New comes back; Save as the page shown has it.
    QVERIFY(Parts(w).NewBtn->isEnabled());
    QCOMPARE(Parts(w).SaveBtn->isEnabled(), saveEnabled);
    QCOMPARE(w.ModuleBarColor(), w.palette().color(QPalette::Button));
  }

  void enableMainMenus() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    QMenu* menus[] = {w.Menu(TMainForm::MainMenu::File), w.Menu(TMainForm::MainMenu::View), w.Menu(TMainForm::MainMenu::Measure),
                      w.Menu(TMainForm::MainMenu::System), w.Menu(TMainForm::MainMenu::Help)};
    EnableMainMenus(&f.Window(), false);
    // menuAction is the menu's entry in the menu bar, so this checks the whole menu and not its
    // single items.
    for (QMenu* m : menus) QVERIFY(!m->menuAction()->isEnabled());
    EnableMainMenus(&f.Window(), true);
    for (QMenu* m : menus) QVERIFY(m->menuAction()->isEnabled());
  }

  void referenceBeamFailureIsShown() {
    // Without a connected instrument the adjustment cannot move the motor.
    FreshState state;
    // The instrument below is built on these three members; state is declared first and so is
    // destroyed last.
    auto& [method, measurement, session] = state;
    Instrument instrument(method, measurement, session);
    ScriptedPresenter presenter;
    CheckReferenceBeam(instrument, measurement, 1);
    QCOMPARE(presenter.Texts(), QStringList{QStringLiteral("Reference beam failed.")});
  }

  void contextHelpOpensTheDefaultFileAtItsTopic() {
    QString shownFile;
    // Starts at -1 so that a viewer that was never called cannot pass for one that got the right
    // topic.
    int shownTopic = -1;
    // Takes the place of the real help viewer and records what it is asked to show. It captures
    // the two locals by reference, so it must be removed before they go out of scope.
    HtmlHelp::SetViewerForTesting([&](const QString& file, int context) {
      shownFile = file;
      shownTopic = context;
      return true;
    });
    // The file has to be set before a topic is asked for, because ShowContextHelp passes only a
    // topic number and the file comes from here.
    QCOMPARE(InitHtmlHelp(QStringLiteral("/opt/q/QeltoHelp.chm")), 1);
    ShowContextHelp(1200);
    QCOMPARE(shownFile, QStringLiteral("/opt/q/QeltoHelp.chm"));
    QCOMPARE(shownTopic, 1200);
    FreeHtmlHelp();
    // An empty function takes the recording viewer out again, so no later call can write to this
    // test's dead locals.
    HtmlHelp::SetViewerForTesting({});
  }

  // A lamp's live value changes with every status refresh: its new text
  // lays out the lamp's own panel, never the status rows or the window
  // (each such layout measured every text of the rows again).
  void liveValueLaysOutItsLampAlone() {
    MainFormFixture f;
    TMainForm& w = f.Window();
    // Configuration 6 has all three channels in use, so lamp B, measured below, belongs to the
    // display.
    f.GetMethod().ChannelParams.ChannelConfig = 6;
    w.RefreshStatusPanels();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    // Only watches: it notes the name of each object that gets a LayoutRequest and returns false,
    // so the layout still takes place.
    struct LayoutCounter : QObject {
      QStringList laidOut;
      bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) laidOut << object->objectName();
        return false;
      }
    } counter;
    auto* row = w.findChild<QWidget*>(QStringLiteral("Panel1"));
    QVERIFY(row);
    // The lamp's own panel is left out of the list on purpose, because laying that one out is the
    // allowed effect of a new value.
    for (QWidget* widget : {row, w.findChild<QWidget*>(QStringLiteral("CoolBar")), static_cast<QWidget*>(&w)})
      widget->installEventFilter(&counter);
    // The window's own layouts after its showing are done first: until two
    // event passes in a row lay nothing out.
    for (int quiet = 0, pass = 0; quiet < 2 && pass < 100; ++pass) {
      // Example: if passes 1 and 3 lay something out, quiet runs 0, 1, 0, 1, 2 and the loop ends
      // after pass 5. The limit of 100 passes keeps a window that never settles from hanging the
      // test.
      counter.laidOut.clear();
      QCoreApplication::processEvents();
      quiet = counter.laidOut.isEmpty() ? quiet + 1 : 0;
    }
    // Catches the case where the loop ran into its limit with layouts still going on, and makes
    // sure the count below starts from nothing.
    QVERIFY(counter.laidOut.isEmpty());
    TLampPanel& lamp = Parts(w).LampB;
    const QRect title = lamp.TitlePanel->geometry();
    const int height = lamp.Panel->height();
    // The values differ widely in length, so each changes the width the label would like to have,
    // which is what could set off a layout further up.
    for (const char* value : {"0.1", "1234.5678", "-0.0012", "77"}) {
      lamp.ElementPanel->setText(QString::fromLatin1(value));
      // Layout requests are posted events, so they are delivered and counted here, value by value.
      QCoreApplication::processEvents();
    }
    // Joined into one string so that a failure prints the names of the widgets that were laid out.
    QCOMPARE(counter.laidOut.join(u','), QString());
    // Where the value is shown stays as it was: the rest of the panel
    // beside the title, the height of the row.
    QCOMPARE(lamp.TitlePanel->geometry(), title);
    // QRect::right() is the last pixel inside, so + 2 means one free pixel between title and
    // value: a title covering 0 to 49 has the value starting at 51.
    QCOMPARE(lamp.ElementPanel->geometry().left(), title.right() + 2);
    // The value reaches the panel's last pixel column, which is its width less one.
    QCOMPARE(lamp.ElementPanel->geometry().right(), lamp.Panel->width() - 1);
    QCOMPARE(lamp.Panel->height(), height);
    QCOMPARE(lamp.Panel->height(), row->height());
  }
};

// The window tests need the QApplication that QTEST_MAIN creates, and the .moc include below
// belongs to the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(tst_WindowRefreshers)
#include "tst_WindowRefreshers.moc"
