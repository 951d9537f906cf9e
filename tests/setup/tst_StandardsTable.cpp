// The standards table of the setup page: cell texts and colours, the
// concentration edit with and without auto dilution, units, the auto
// dilution switch, the standards' racks, the popup commands and the checks
// made before the tab is left.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QModelIndex>
#include <QPair>
#include <QStringLiteral>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

#include <optional>

#include "link/Instrument.h"
#include "support/FreshState.h"
#include "support/ComboChoice.h"
#include "core/Measurement.h"
#include "core/Method.h"
#include "core/Session.h"
#include "core/ISetupPageHost.h"
#include "foundation/MessageTable.h"
#include "stationwidgets/SampleEntryMemory.h"
#include "core/StdListKeeper.h"
#include "stationwidgets/TSetCupForm.h"
#include "widgets/ModalDialogs.h"
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include "setup/SetTubeQuestion.h"
#include "setup/SetupTexts.h"
#include "setup/StdGridModel.h"
#include "core/IMainWindowPanels.h"
#include "setup/TSetupForm.h"
#include "support/ScriptedPresenter.h"

namespace {

// Counts how often the page asks its host to refresh the standard titles. The count is what proves
// that a unit change was reported outwards, so init() puts it back to zero before each case.
class StdTitleHost : public ISetupPageHost {
 public:
  int stdTitleRefreshes = 0;
  void RefreshStdTitles() override { ++stdTitleRefreshes; }
};

// Answers the Set Tube question and records how it was asked.
struct SetTubeScript {
  // Read at the moment the question is asked, so a case may set it after construction. Left
  // untouched it stands for a cancelled dialog, which
  // insertWithTheSetTubeDialogCancelledInsertsNothing relies on.
  SetTubeAnswer answer;
  QList<QPair<int, int>> asked;  // mode, position limit
  SetTubeScript() {
    // The asker captures this object by its address. The script must therefore stay where it was
    // built and outlive every question, and the destructor takes the asker out again so that no
    // later case calls into a dead object.
    SetSetTubeAsker([this](int mode, int limit) {
      asked.append({mode, limit});
      return answer;
    });
  }
  ~SetTubeScript() { SetSetTubeAsker({}); }
};

// Standard i at position i, concentration 10 * i on every channel, in
// `rack` on `tray`.
void FillStandards(Measurement& measurement, int count, int rack = 1, int tray = 1) {
  // Only ConcList is rebuilt here. StdList keeps its old rows until UpdateStdList or a command of
  // the page brings it in line, so cases that look at StdList first need one of the two.
  measurement.ConcList.Clear();
  for (int i = 0; i < count; ++i) {
    CONC_PARAMS row;
    row.Area = static_cast<uint16_t>(rack);
    row.Disk = static_cast<uint16_t>(tray);
    row.Cup = static_cast<uint16_t>(i);
    // Every channel gets the same value, so a cell's text tells its row: standard 1 reads 10 and
    // standard 2 reads 20 in whichever channel column is looked at.
    for (double& c : row.Conc) c = 10.0 * i;
    measurement.ConcList.Add(row);
  }
}

// Returns the positions in list order, so one comparison checks the number of standards, their
// order and their vials together.
QList<int> ConcPositions(const Measurement& measurement) {
  QList<int> positions;
  for (int i = 0; i < measurement.ConcList.Count(); ++i) positions << measurement.ConcList.GetItems(i)->Cup;
  return positions;
}

// The same view of StdList. Comparing it with the list expected of ConcPositions shows that both
// lists were changed alike.
QList<int> StdPositions(const Measurement& measurement) {
  QList<int> positions;
  for (int i = 0; i < measurement.StdList.Count(); ++i) positions << measurement.StdList.GetItems(i)->Cup;
  return positions;
}

// The length follows the model's own column count, so an expected row must name every column: four
// fixed ones and then one for each channel shown.
QStringList StdRow(const StdGridModel& model, int row) {
  QStringList texts;
  for (int c = 0; c < model.columnCount(); ++c) texts << model.CellText(row, c);
  return texts;
}

// Reads visibility from the actions without opening the menu. The result reflects the last
// ChangeStdPopupMenuPopup call, so that handler has to run after the selection is made and before
// this is called.
QStringList VisibleItems(const TSetupForm& page) {
  QStringList names;
  for (QAction* a : page.StandardsTab().ChangeStdPopupMenu->actions())
    if (a->isVisible()) names << a->text();
  return names;
}

void SelectStd(TSetupForm& page, int top, int left, int bottom, int right) {
  QItemSelectionModel* selection = page.StandardsTab().StdGrid->selectionModel();
  // The current cell is set before the range, because setCurrentIndex on a view also changes the
  // selection. In the other order the rectangle would shrink to a single cell. The current cell
  // ends up at the top left of the selection.
  page.StandardsTab().StdGrid->setCurrentIndex(page.StandardsTab().StdModel->index(top, left));
  selection->select(QItemSelection(page.StandardsTab().StdModel->index(top, left), page.StandardsTab().StdModel->index(bottom, right)),
                    QItemSelectionModel::ClearAndSelect);
}

}  // namespace

class tst_StandardsTable : public QObject, public PerCaseState {
  Q_OBJECT

  ScriptedPresenter* presenter_ = nullptr;
  StdTitleHost host_;
  // Fresh per case: the state, and an instrument that is never connected.
  IMainWindowPanels panels_;  // the main window's panels: nothing to show
  // Built from the state objects that NewState makes, so it can't be an ordinary member: it is
  // emplaced after NewState and has to be reset before FreeState.
  std::optional<Instrument> instrument_;

 private slots:
  // Runs before every case and every data row. The state comes first because the instrument and
  // all the assignments below dereference it.
  void init() {
    NewState();
    instrument_.emplace(*method_, *measurement_, *session_);
    presenter_ = new ScriptedPresenter;
    host_ = StdTitleHost();
    // With configuration 6 the table shows all three channels, which gives the seven columns the
    // cell text rows expect.
    method_->ChannelParams.ChannelConfig = 6;
    method_->ChannelParams.Element[0] = 2;  // As
    method_->ChannelParams.Element[1] = 3;  // Se
    method_->ChannelParams.Element[2] = 8;  // Hg
    // The colour numbers hold red in the lowest byte: 0x0000FF is red and 0x008000 is green, as
    // configurationFourShowsAThenC checks. Read as the usual RGB order, channel A would come out
    // blue.
    method_->SystemParams.Color[0] = 0x0000FF;
    method_->SystemParams.Color[1] = 0xFF0000;
    method_->SystemParams.Color[2] = 0x008000;
  }
  // Qt Test calls this after a failed check as well, so a case needs no clean-up of its own for
  // these objects. The order is the reverse of init(): whatever was built on the state goes before
  // the state does.
  void cleanup() {
    delete presenter_;
    presenter_ = nullptr;
    instrument_.reset();
    FreeState();
  }

  // ---- Cell texts and colours ----------------------------------------------------------

  void cellTexts_data() {
    QTest::addColumn<bool>("autoDilute");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("texts");
    // Stock vial rack 3 on 55 tubes at 7; stocks 10, 5, 2; standards in
    // rack 2 on 18 tubes; standard 0 without a vial, 1 at 3, 2 at 4.
    const QStringList header{"No.", "Rack No.", "Rack type", "Position", "As(ug/L)", "Se(mg/L)", "Hg(ng/mL)"};
    // The header must not depend on the auto dilution switch, so the same list is expected for
    // both settings.
    QTest::newRow("on: header") << true << 0 << header;
    QTest::newRow("off: header") << false << 0 << header;
    QTest::newRow("on: stock") << true << 1
                               << QStringList{"Stock Solution", "Rack 3", "55 tubes", "7", "10.0000", "5.0000", "2.0000"};
    // Without auto dilution the stock vial plays no part, so its row shows nothing but its name,
    // even though the model holds a rack, a tray, a position and concentrations for it.
    QTest::newRow("off: stock") << false << 1 << QStringList{"Stock Solution", "", "", "", "", "", ""};
    // Standard 0 is stored in rack 2 on tray 2 here, yet shows dashes, because its position 0
    // means that it has no vial. The switch makes no difference to this row.
    QTest::newRow("on: standard 0 without vial")
        << true << 2 << QStringList{"0", "--", "--", "0", "0.0000", "0.0000", "0.0000"};
    QTest::newRow("off: standard 0 without vial")
        << false << 2 << QStringList{"0", "--", "--", "0", "0.0000", "0.0000", "0.0000"};
    // With auto dilution a standard is made from the stock vial, so its own vial cells stay empty
    // although rack 2 and position 3 are stored. The concentrations are still shown.
    QTest::newRow("on: standard 1") << true << 3 << QStringList{"1", "", "", "", "1.0000", "0.5000", "0.2000"};
    QTest::newRow("off: standard 1")
        << false << 3 << QStringList{"1", "Rack 2", "18 tubes", "3", "1.0000", "0.5000", "0.2000"};
    // A negative concentration is printed as it stands, with four decimals like any other value.
    QTest::newRow("off: standard 2") << false << 4 << QStringList{"2", "Rack 2", "18 tubes", "4", "2.5000", "0.0000", "-1.0000"};
  }
  void cellTexts() {
    QFETCH(bool, autoDilute);
    QFETCH(int, row);
    QFETCH(QStringList, texts);
    // The unit numbers select the texts in the header: 1 gives ug/L, 0 gives mg/L and 3 gives
    // ng/mL. They are deliberately different for each channel, so a mixed-up channel shows.
    method_->StockParams.Unit[0] = 1;
    method_->StockParams.Unit[1] = 0;
    method_->StockParams.Unit[2] = 3;
    method_->StockParams.OrigConc[0] = 10;
    method_->StockParams.OrigConc[1] = 5;
    method_->StockParams.OrigConc[2] = 2;
    // Three standards make five rows: the header is row 0, the stock is row 1 and standard i is
    // row i + 2. The same offset of two holds in every case of this class.
    FillStandards(*measurement_, 3, 2, 2);
    measurement_->ConcList.GetItems(1)->Cup = 3;
    measurement_->ConcList.GetItems(2)->Cup = 4;
    const double concs[3][3] = {{0, 0, 0}, {1, 0.5, 0.2}, {2.5, 0, -1}};
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) measurement_->ConcList.GetItems(i)->Conc[c] = concs[i][c];
    StdGridModel model(*method_, *measurement_);
    model.SetAutoDiluteSource([autoDilute] { return autoDilute; });
    // The stock vial's place is kept in the model itself, not in ConcList. Tray 4 is what appears
    // as "55 tubes", just as tray 2 of the standards appears as "18 tubes".
    model.StockRack = 3;
    model.StockTray = 4;
    model.StockPos = 7;
    QCOMPARE(StdRow(model, row), texts);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.data(model.index(row, 3), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
  }

  void emptyTableHasHeaderAndStockRows() {
    StdGridModel model(*method_, *measurement_);
    // The header and the stock row exist even without a standard, so the row count is never below
    // two.
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.CellText(0, 0), QStringLiteral("No."));
    QCOMPARE(model.CellText(1, 0), QStringLiteral("Stock Solution"));
    // The rows follow ConcList at the next repaint.
    FillStandards(*measurement_, 2);
    // Adding to ConcList doesn't tell the model anything. Its row count changes only when Repaint
    // is called, which is why the cases that fill the list after building a page repaint before
    // they use an index.
    model.Repaint();
    QCOMPARE(model.rowCount(), 4);
    measurement_->ConcList.Clear();
    model.Repaint();
    QCOMPARE(model.rowCount(), 2);
  }

  // The green #c0dcc0 marks the cells that count in the present mode. With auto dilution these are
  // the stock row and the standards' concentrations; without it, the standards' positions and
  // concentrations. The remaining cells have the button face.
  void cellColours_data() {
    QTest::addColumn<bool>("autoDilute");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("colour");  // "face" = button face
    QTest::newRow("on: stock rack") << true << 1 << 1 << "#c0dcc0";
    QTest::newRow("on: stock conc") << true << 1 << 4 << "#c0dcc0";
    QTest::newRow("on: standard position") << true << 3 << 3 << "face";
    QTest::newRow("on: standard conc") << true << 3 << 5 << "#c0dcc0";
    QTest::newRow("off: stock rack") << false << 1 << 1 << "face";
    QTest::newRow("off: stock conc") << false << 1 << 4 << "face";
    QTest::newRow("off: standard position") << false << 3 << 3 << "#c0dcc0";
    QTest::newRow("off: standard conc") << false << 3 << 5 << "#c0dcc0";
    // The current row is 2, so the number cell of row 3 must keep the plain face; the next entry
    // has the blue marker in row 2.
    QTest::newRow("number column") << true << 3 << 0 << "face";
    QTest::newRow("number of the current row") << false << 2 << 0 << "#0000ff";
    QTest::newRow("header") << false << 0 << 4 << "face";
  }
  void cellColours() {
    QFETCH(bool, autoDilute);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, colour);
    FillStandards(*measurement_, 3);
    StdGridModel model(*method_, *measurement_);
    model.SetAutoDiluteSource([autoDilute] { return autoDilute; });
    model.SetCurrentRow(2);
    // The plain face is asked from the model instead of being written into the data rows, so the
    // expected value is the very colour the model uses.
    const QColor expected = colour == "face" ? StdGridModel::ButtonFace() : QColor(colour);
    QCOMPARE(model.data(model.index(row, column), Qt::BackgroundRole).value<QColor>(), expected);
  }

  void headerStyleAndCurrentRowMarker() {
    FillStandards(*measurement_, 2);
    StdGridModel model(*method_, *measurement_);
    model.SetCurrentRow(3);
    // Only the four fixed columns have the blue heading. The channel headings after them take
    // their channel's own colour.
    for (int c = 0; c < 4; ++c) {
      QCOMPARE(model.data(model.index(0, c), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
      QVERIFY(model.data(model.index(0, c), Qt::FontRole).value<QFont>().bold());
    }
    QVERIFY(!model.data(model.index(1, 4), Qt::FontRole).value<QFont>().bold());
    // The number of the current row is white, as it stands on the blue marker, and the row before
    // it must show no marker at all.
    QCOMPARE(model.data(model.index(3, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    QCOMPARE(model.data(model.index(2, 0), Qt::BackgroundRole).value<QColor>(), StdGridModel::ButtonFace());
  }

  void configurationFourShowsAThenC() {
    method_->ChannelParams.ChannelConfig = 4;
    method_->ChannelParams.Element[2] = 9;  // Pb
    method_->StockParams.Unit[2] = 2;
    StdGridModel model(*method_, *measurement_);
    // Configuration 4 shows two channels, so the table has 4 + 2 columns. Column 5 then belongs to
    // the third channel, not the second: its element, unit and colour all come from index 2.
    model.SetColumnCount(6);
    QCOMPARE(model.CellText(0, 4), QStringLiteral("As(ug/L)"));
    QCOMPARE(model.CellText(0, 5), QStringLiteral("Pb(ug/mL)"));
    QCOMPARE(model.data(model.index(0, 4), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    QCOMPARE(model.data(model.index(0, 5), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    // A column with no channel in the configuration stays empty.
    model.SetColumnCount(7);
    QCOMPARE(model.CellText(0, 6), QString());
    QCOMPARE(model.CellText(1, 6), QString());
  }

  // ---- Concentration edit ----------------------------------------------------------------

  void concentrationEdit_data() {
    QTest::addColumn<bool>("autoDilute");
    QTest::addColumn<double>("stockA");
    QTest::addColumn<QString>("text");  // typed on channel A of standard 1 (A 6, B 1, C 1)
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("c");
    QTest::addColumn<bool>("invalid");  // message 00
    // With auto dilution all channels share one dilution. Typing 4 against a stock of 10 is a
    // ratio of 0.4, so B becomes 5 * 0.4 = 2 and C becomes 2 * 0.4 = 0.8.
    QTest::newRow("auto: 4") << true << 10.0 << "4" << 4.0 << 2.0 << 0.8 << false;
    // A standard can't be stronger than its stock. The typed 12 is cut to 10, the ratio becomes 1,
    // and B and C take their full stock values, with no message.
    QTest::newRow("auto: above the stock") << true << 10.0 << "12" << 10.0 << 5.0 << 2.0 << false;
    // The negative number is dropped without a message, but B and C are still brought in line with
    // the A that stays: 6 / 10 = 0.6 gives 3 and 1.2.
    QTest::newRow("auto: negative keeps A") << true << 10.0 << "-1" << 6.0 << 3.0 << 1.2 << false;
    // A zero stock gives no ratio to work with. A becomes 0, B and C keep their old values and the
    // message is shown.
    QTest::newRow("auto: zero stock") << true << 0.0 << "4" << 0.0 << 1.0 << 1.0 << true;
    QTest::newRow("auto: letters") << true << 10.0 << "abc" << 6.0 << 1.0 << 1.0 << true;
    // Without auto dilution the channels are independent and the stock is no limit: 25.5 is stored
    // above a stock of 10, and B and C stay at 1.
    QTest::newRow("off: any number") << false << 10.0 << "25.5" << 25.5 << 1.0 << 1.0 << false;
    QTest::newRow("off: negative") << false << 10.0 << "-3" << -3.0 << 1.0 << 1.0 << false;
    QTest::newRow("off: letters") << false << 10.0 << "4x" << 6.0 << 1.0 << 1.0 << true;
    // Qt's number parsing accepts "inf" as a double, so a successful conversion alone isn't
    // enough; a value that isn't finite must be refused like letters.
    QTest::newRow("off: not finite") << false << 10.0 << "inf" << 6.0 << 1.0 << 1.0 << true;
  }
  void concentrationEdit() {
    QFETCH(bool, autoDilute);
    QFETCH(double, stockA);
    QFETCH(QString, text);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, c);
    QFETCH(bool, invalid);
    method_->StockParams.OrigConc[0] = stockA;
    method_->StockParams.OrigConc[1] = 5;
    method_->StockParams.OrigConc[2] = 2;
    FillStandards(*measurement_, 2);
    CONC_PARAMS* standard = measurement_->ConcList.GetItems(1);
    standard->Conc[0] = 6;
    standard->Conc[1] = 1;
    standard->Conc[2] = 1;
    StdGridModel model(*method_, *measurement_);
    model.SetAutoDiluteSource([autoDilute] { return autoDilute; });
    model.EditingEnabled = true;
    // The column comes first here and in EditText, while CellText takes the row first. This call
    // writes to column 4 of row 3, which is channel A of standard 1.
    model.StoreEditText(4, 3, text);
    QCOMPARE(standard->Conc[0], a);
    QCOMPARE(standard->Conc[1], b);
    // C is the result of a multiplication, such as 2 * 0.6, which needn't equal the written 1.2 to
    // the last bit.
    QVERIFY(qAbs(standard->Conc[2] - c) < 1e-12);
    QCOMPARE(presenter_->Texts(), invalid ? QStringList{MessageText(0)} : QStringList{});
    // Every edit uses up the permission, refused input included, so the next one needs another
    // double-click.
    QVERIFY(!model.EditingEnabled);
  }

  void stockRowAndFixedColumns() {
    FillStandards(*measurement_, 2);
    StdGridModel model(*method_, *measurement_);
    model.StockPos = 7;
    for (bool autoDilute : {false, true}) {
      model.SetAutoDiluteSource([autoDilute] { return autoDilute; });
      // Column 5 of row 1 is the stock concentration of channel B, which can be typed in both
      // modes. The two passes store different values, so the second can't succeed on what the
      // first left behind.
      model.StoreEditText(5, 1, autoDilute ? "4" : "3");
      QCOMPARE(method_->StockParams.OrigConc[1], autoDilute ? 4.0 : 3.0);
    }
    // Rack, tray and position are never typed in; an empty text stores
    // nothing.
    model.EditingEnabled = true;
    // Column 3 is the position of standard 1. The text is ignored and the position stays 1, but
    // the edit still ends and the flag is cleared.
    model.StoreEditText(3, 3, "9");
    QCOMPARE(measurement_->ConcList.GetItems(1)->Cup, uint16_t(1));
    QVERIFY(!model.EditingEnabled);
    model.StoreEditText(4, 3, "");
    QCOMPARE(measurement_->ConcList.GetItems(1)->Conc[0], 10.0);
    // The editor's texts.
    QCOMPARE(model.EditText(5, 1), QStringLiteral("4.0000"));
    // In the stock row the position comes from StockPos; in a standard's row it comes from that
    // standard's Cup.
    QCOMPARE(model.EditText(3, 1), QStringLiteral("7"));
    QCOMPARE(model.EditText(3, 3), QStringLiteral("1"));
    QCOMPARE(model.EditText(4, 3), QStringLiteral("10.0000"));
    QVERIFY(presenter_->Messages().isEmpty());
  }

  // Double-click, editor and commit on the real grid.
  void doubleClickEditsOnceAtTheSelectionsTopLeft() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    page.show();
    page.PageControl->setCurrentIndex(TSetupForm::ConcTab);
    FillStandards(*measurement_, 3);
    // The list was filled after the page had been built, so without this repaint row 3 wouldn't be
    // in the model and the index below would be invalid.
    page.StandardsTab().StdModel->Repaint();
    const QModelIndex cell = page.StandardsTab().StdModel->index(3, 4);
    page.StandardsTab().StdGrid->setCurrentIndex(cell);
    page.StandardsTab().StdGridDblClick();
    QVERIFY(page.StandardsTab().StdModel->EditingEnabled);
    // For a cell being edited, indexWidget returns the open editor. A null here means that the
    // double-click didn't start an edit.
    auto* editor = qobject_cast<QLineEdit*>(page.StandardsTab().StdGrid->indexWidget(cell));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("10.0000"));
    editor->setText("7.5");
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegate commits on Return through the event loop, not inside the key event, so
    // the value has to be waited for.
    QTRY_COMPARE(measurement_->ConcList.GetItems(1)->Conc[0], 7.5);
    QVERIFY(!page.StandardsTab().StdModel->EditingEnabled);
    // The cell can't be edited again by itself once the value is stored. Only a further
    // double-click opens it.
    QVERIFY(!(page.StandardsTab().StdModel->flags(cell) & Qt::ItemIsEditable));

    // Not at the top-left of the selection, or not a concentration column.
    SelectStd(page, 3, 4, 4, 4);
    // The current cell is moved to the lower row, which disturbs the selection, so the two-row
    // range is selected again afterwards. The double-click then falls on a cell that isn't the
    // range's top left and must open nothing.
    page.StandardsTab().StdGrid->setCurrentIndex(page.StandardsTab().StdModel->index(4, 4));
    page.StandardsTab().StdGrid->selectionModel()->select(QItemSelection(page.StandardsTab().StdModel->index(3, 4), page.StandardsTab().StdModel->index(4, 4)),
                                           QItemSelectionModel::ClearAndSelect);
    page.StandardsTab().StdGridDblClick();
    QVERIFY(!page.StandardsTab().StdModel->EditingEnabled);
    page.StandardsTab().StdGrid->setCurrentIndex(page.StandardsTab().StdModel->index(3, 3));
    page.StandardsTab().StdGridDblClick();
    QVERIFY(!page.StandardsTab().StdModel->EditingEnabled);
    QVERIFY(!page.StandardsTab().StdGrid->indexWidget(page.StandardsTab().StdModel->index(3, 3)));
  }

  // ---- Units and auto dilution -------------------------------------------------------------

  void unitChangeReachesStandards() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    FillStandards(*measurement_, 2);
    // The units are expected in the rows of StdList too, so the list has to be filled before a
    // unit is chosen. Left empty, the loop below would check nothing.
    UpdateStdList(*method_, *measurement_);
    // Choose stands for a choice by the user and reaches the page's handler. A plain
    // setCurrentIndex, used at the end of this case, must leave the method alone.
    Choose(page.StandardsTab().ThirdStdUnitComboBox, 3);
    Choose(page.StandardsTab().FirstStdUnitComboBox, 0);
    QCOMPARE(method_->StockParams.Unit[0], 0);
    QCOMPARE(method_->StockParams.Unit[2], 3);
    for (int i = 0; i < measurement_->StdList.Count(); ++i) {
      QCOMPARE(measurement_->StdList.GetItems(i)->Unit[0], uint16_t(0));
      QCOMPARE(measurement_->StdList.GetItems(i)->Unit[1], uint16_t(1));
      QCOMPARE(measurement_->StdList.GetItems(i)->Unit[2], uint16_t(3));
    }
    // One refresh for each of the two choices. A handler that ran twice for one choice would show
    // up here.
    QCOMPARE(host_.stdTitleRefreshes, 2);
    QCOMPARE(page.StandardsTab().StdModel->CellText(0, 4), QStringLiteral("As(mg/L)"));
    // A list set by code (a loader) changes nothing.
    page.StandardsTab().SecondStdUnitComboBox->setCurrentIndex(2);
    QCOMPARE(method_->StockParams.Unit[1], 1);
  }

  void autoDiluteOffAndOnWithStockVialAtSeven() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    FillStandards(*measurement_, 4);
    UpdateStdList(*method_, *measurement_);
    // The stock position is set before the box is ticked, because ticking is what copies it into
    // the standards.
    page.StandardsTab().StdModel->StockPos = 7;
    page.StandardsTab().AutoStdCheckBox->setChecked(true);
    QCOMPARE(method_->StockParams.IsAutoStd, uint8_t(1));
    // Standard 0 keeps position 0, having no vial to draw from the stock, while all the others
    // point to the stock vial at 7.
    QCOMPARE(ConcPositions(*measurement_), (QList<int>{0, 7, 7, 7}));
    page.StandardsTab().AutoStdCheckBox->setChecked(false);
    QCOMPARE(method_->StockParams.IsAutoStd, uint8_t(0));
    // Switching off must give each standard a vial of its own again. If the shared 7 stayed, three
    // standards would be measured from the same tube.
    QCOMPARE(ConcPositions(*measurement_), (QList<int>{0, 1, 2, 3}));
    QCOMPARE(StdPositions(*measurement_), (QList<int>{0, 1, 2, 3}));
    page.StandardsTab().AutoStdCheckBox->setChecked(true);
    QCOMPARE(ConcPositions(*measurement_), (QList<int>{0, 7, 7, 7}));
    // Rack and tray stay.
    QCOMPARE(measurement_->ConcList.GetItems(2)->Area, uint16_t(1));
    QCOMPARE(measurement_->ConcList.GetItems(2)->Disk, uint16_t(1));
  }

  // ---- Racks -------------------------------------------------------------------------------

  void trayConflictPutsTheListBack() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    FillStandards(*measurement_, 3);
    SAMPLE_PARAMS blank;
    blank.Area = 2;
    blank.Disk = 1;
    // The blank puts tray 1 into rack 2. Since a rack holds one tray, choosing tray 2 there for
    // the standards contradicts the blank and must be refused.
    measurement_->UnkBlankList.Add(blank);
    Choose(page.StandardsTab().StdComboBox2, 2);
    QCOMPARE(presenter_->Messages().size(), 1);
    QCOMPARE(presenter_->Messages()[0].text, QString::fromLatin1(_error300));
    QCOMPARE(presenter_->Messages()[0].caption, QStringLiteral("Information"));
    // The box goes back to the tray that the blank needs, and the box of rack 1, where the
    // standards still are, isn't touched.
    QCOMPARE(page.StandardsTab().StdComboBox2->currentText(), QStringLiteral("32 Tubes"));
    QCOMPARE(page.StandardsTab().StdComboBox1->currentText(), QStringLiteral("32 Tubes"));
    // Had the put-back run the handler again, the rows would now be on rack 2.
    for (int i = 0; i < measurement_->ConcList.Count(); ++i) {
      QCOMPARE(measurement_->ConcList.GetItems(i)->Area, uint16_t(1));
      QCOMPARE(measurement_->ConcList.GetItems(i)->Disk, uint16_t(1));
    }
    QVERIFY(page.StandardsTab().StdSecondAreaImage->pixmap().isNull());
  }

  void trayChoiceTakesOneRackAtATime() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    FillStandards(*measurement_, 3);
    page.StandardsTab().AutoStdCheckBox->setChecked(true);
    QVERIFY(!page.StandardsTab().StdFirstAreaImage->pixmap().isNull());
    Choose(page.StandardsTab().StdComboBox3, 3);
    // Index 0 is NONE. Choosing a tray in rack 3 clears the other two boxes, because all standards
    // stand in one rack.
    QCOMPARE(page.StandardsTab().StdComboBox1->currentIndex(), 0);
    QCOMPARE(page.StandardsTab().StdComboBox2->currentIndex(), 0);
    QVERIFY(page.StandardsTab().StdFirstAreaImage->pixmap().isNull());
    // Pixmaps can't be compared with each other directly, so both are turned into images, which
    // compare by content. The rack must show the picture of tray 3.
    QCOMPARE(page.StandardsTab().StdThirdAreaImage->pixmap().toImage(), page.StandardsTab().CanImage3->pixmap().toImage());
    // The stock vial moves along with the standards. Otherwise, with auto dilution on, the table
    // would name a rack that is no longer in use.
    QCOMPARE(page.StandardsTab().StdModel->StockRack, 3);
    QCOMPARE(page.StandardsTab().StdModel->StockTray, 3);
    for (int i = 0; i < measurement_->ConcList.Count(); ++i) {
      QCOMPARE(measurement_->ConcList.GetItems(i)->Area, uint16_t(3));
      QCOMPARE(measurement_->ConcList.GetItems(i)->Disk, uint16_t(3));
    }
    // NONE clears the picture and takes the rows off every tray.
    Choose(page.StandardsTab().StdComboBox3, 0);
    QVERIFY(page.StandardsTab().StdThirdAreaImage->pixmap().isNull());
    QCOMPARE(measurement_->ConcList.GetItems(0)->Disk, uint16_t(0));
    QVERIFY(presenter_->Messages().isEmpty());
    // The four tray pictures are there.
    for (QLabel* tray : {page.StandardsTab().CanImage1, page.StandardsTab().CanImage2, page.StandardsTab().CanImage3, page.StandardsTab().CanImage5})
      QVERIFY(!tray->pixmap().isNull());
  }

  // ---- Popup menu and commands -------------------------------------------------------------

  void popupItemsBySelection() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    FillStandards(*measurement_, 3);
    page.StandardsTab().StdModel->Repaint();
    // The range covers the position column and a concentration column. No command fits both, so
    // the menu must show its message and offer nothing.
    SelectStd(page, 2, 3, 4, 4);
    page.StandardsTab().ChangeStdPopupMenuPopup();
    QCOMPARE(presenter_->Messages().size(), 1);
    QCOMPARE(presenter_->Messages()[0].text, QString::fromLatin1(_SelectSameColStr));
    QCOMPARE(presenter_->Messages()[0].caption, QStringLiteral("Error"));
    QVERIFY(VisibleItems(page).isEmpty());
    const QStringList common{"Add standard sample", "Instert standard sample", "Delete standard sample", "Delete all",
                             "Default conc"};
    // One column is enough for the common commands. Changing the vial position is added only when
    // that column is column 3.
    SelectStd(page, 2, 4, 4, 4);
    page.StandardsTab().ChangeStdPopupMenuPopup();
    QCOMPARE(VisibleItems(page), common);
    SelectStd(page, 2, 3, 4, 3);
    page.StandardsTab().ChangeStdPopupMenuPopup();
    QCOMPARE(VisibleItems(page), common + QStringList{"Modify vial position"});
  }

  void rightPressMovesASingleRowSelection() {
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    FillStandards(*measurement_, 4);
    page.StandardsTab().StdModel->Repaint();
    SelectStd(page, 2, 3, 2, 3);
    // With a single row selected, the right press moves the current cell to the pressed one, so
    // that the command chosen next works on the row under the mouse.
    page.StandardsTab().StdGridMouseDown(Qt::RightButton, 4, 4);
    QCOMPARE(page.StandardsTab().StdGrid->currentIndex(), page.StandardsTab().StdModel->index(4, 4));
    QCOMPARE(page.StandardsTab().StdModel->CurrentRow(), 4);
    // A selection over several rows stays for the menu.
    SelectStd(page, 2, 3, 4, 3);
    // Row 5 is outside the selected rows 2 to 4. The selection stays all the same, because a
    // change of several positions needs it when the menu opens.
    page.StandardsTab().StdGridMouseDown(Qt::RightButton, 5, 5);
    QCOMPARE(page.StandardsTab().StdGrid->currentIndex(), page.StandardsTab().StdModel->index(2, 3));
  }

  void structuralCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QList<int>>("positions");  // standards 0..4 at 0..4; a new row at 9
    QTest::newRow("insert: stock row") << "insert" << 1 << QList<int>{0, 1, 2, 3, 4};
    // Standard 0 must remain first, so a row inserted there goes behind it. For any later standard
    // the new row goes in front of the current one, as the entry for standard 3 shows.
    QTest::newRow("insert: standard 0") << "insert" << 2 << QList<int>{0, 9, 1, 2, 3, 4};
    QTest::newRow("insert: standard 3") << "insert" << 5 << QList<int>{0, 1, 2, 9, 3, 4};
    QTest::newRow("delete: stock row") << "delete" << 1 << QList<int>{0, 1, 2, 3, 4};
    // Standard 0 can't be deleted, and "delete all" keeps it for the same reason: the list always
    // begins with it. The stock row isn't a standard, so deleting there changes nothing.
    QTest::newRow("delete: standard 0") << "delete" << 2 << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("delete: standard 3") << "delete" << 5 << QList<int>{0, 1, 2, 4};
    QTest::newRow("delete all: stock row") << "clear" << 1 << QList<int>{0};
    QTest::newRow("delete all: standard 3") << "clear" << 5 << QList<int>{0};
    // The added row takes the position after the last one, 5 after 4, and doesn't ask for it.
    QTest::newRow("add") << "add" << 5 << QList<int>{0, 1, 2, 3, 4, 5};
  }
  void structuralCommands() {
    QFETCH(QString, command);
    QFETCH(int, currentRow);
    QFETCH(QList<int>, positions);
    SetTubeScript tube;
    tube.answer = {true, true, 9};
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    // Tray 2 has 18 tubes, which is the limit expected in the Set Tube question below.
    FillStandards(*measurement_, 5, 2, 2);
    page.StandardsTab().StdModel->Repaint();
    // The commands act on the grid's current row, so it is set before the menu handler runs, the
    // way a right-click would do it.
    page.StandardsTab().StdGrid->setCurrentIndex(page.StandardsTab().StdModel->index(currentRow, 4));
    page.StandardsTab().ChangeStdPopupMenuPopup();
    if (command == "insert") page.StandardsTab().InsertStdMenuItem->trigger();
    if (command == "delete") page.StandardsTab().DeleteStdMenuItem->trigger();
    if (command == "clear") page.StandardsTab().ClearStdMenuItem->trigger();
    if (command == "add") page.StandardsTab().AddStdMenuItem->trigger();
    QCOMPARE(ConcPositions(*measurement_), positions);
    // StdList follows after every command, also when nothing changed.
    QCOMPARE(StdPositions(*measurement_), positions);
    QCOMPARE(page.StandardsTab().StdModel->rowCount(), positions.size() + 2);
    if (command == "insert" && currentRow > 1) {
      QCOMPARE(tube.asked, (QList<QPair<int, int>>{{SetTubeOnePositionMode, 18}}));
      // Position 9 occurs only in the inserted row, so it serves to find it. The new row takes
      // over the rack and tray of the standards but starts at concentration 0.
      const CONC_PARAMS* added = measurement_->ConcList.GetItems(positions.indexOf(9));
      QCOMPARE(added->Area, uint16_t(2));
      QCOMPARE(added->Disk, uint16_t(2));
      QCOMPARE(added->Conc[0], 0.0);
    }
    if (command == "add") {
      // An added standard starts with the concentrations of the standard that was last before it:
      // standard 4 had 10 * 4 = 40.
      QCOMPARE(measurement_->ConcList.GetLast()->Conc[1], 40.0);
      QCOMPARE(measurement_->ConcList.GetLast()->Area, uint16_t(2));
    }
  }

  void insertWithTheSetTubeDialogCancelledInsertsNothing() {
    SetTubeScript tube;  // answers "cancelled"
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    FillStandards(*measurement_, 3);
    page.StandardsTab().StdModel->Repaint();
    page.StandardsTab().StdGrid->setCurrentIndex(page.StandardsTab().StdModel->index(3, 4));
    page.StandardsTab().InsertStdMenuItemClick();
    QCOMPARE(tube.asked.size(), 1);
    QCOMPARE(ConcPositions(*measurement_), (QList<int>{0, 1, 2}));
    QCOMPARE(measurement_->StdList.Count(), 3);  // UpdateStdList ran all the same
  }

  void insertAndAddWithAutoDilutionUseTheStockVial() {
    SetTubeScript tube;
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    FillStandards(*measurement_, 3);
    page.StandardsTab().AutoStdCheckBox->setChecked(true);
    page.StandardsTab().StdModel->StockRack = 2;
    page.StandardsTab().StdModel->StockTray = 3;
    page.StandardsTab().StdModel->StockPos = 6;
    page.StandardsTab().StdModel->Repaint();
    page.StandardsTab().StdGrid->setCurrentIndex(page.StandardsTab().StdModel->index(3, 4));
    page.StandardsTab().InsertStdMenuItemClick();
    page.StandardsTab().AddStdMenuItemClick();
    // With auto dilution there is no vial to choose, since the new row uses the stock's. A
    // question here would ask for something that is then ignored.
    QVERIFY(tube.asked.isEmpty());
    // The insertion on row 3 puts its standard at index 1 and makes the list four long, so the one
    // added afterwards is at index 4.
    for (int i : {1, 4}) {
      const CONC_PARAMS* row = measurement_->ConcList.GetItems(i);
      QCOMPARE(row->Area, uint16_t(2));
      QCOMPARE(row->Disk, uint16_t(3));
      QCOMPARE(row->Cup, uint16_t(6));
    }
  }

  void defaultConc_data() {
    QTest::addColumn<bool>("autoDilute");
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("off") << false << QList<int>{0, 1, 2, 3, 4, 5};
    // Five standards share position 1 because the command first sets the stock vial back to
    // position 1; the 9 set in the test must not survive.
    QTest::newRow("on") << true << QList<int>{0, 1, 1, 1, 1, 1};
  }
  void defaultConc() {
    QFETCH(bool, autoDilute);
    QFETCH(QList<int>, positions);
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    page.StandardsTab().AutoStdCheckBox->setChecked(autoDilute);
    // The rack, tray, boxes and stock position start out different from the defaults, so each
    // check below fails if the command forgets to reset its part.
    FillStandards(*measurement_, 2, 3, 4);
    page.StandardsTab().StdComboBox3->setCurrentIndex(4);
    page.StandardsTab().StdComboBox1->setCurrentIndex(0);
    page.StandardsTab().StdModel->StockPos = 9;
    page.StandardsTab().DefaultMenuItemClick();
    QCOMPARE(ConcPositions(*measurement_), positions);
    QCOMPARE(StdPositions(*measurement_), positions);
    const double concs[6] = {0, 1, 2, 4, 8, 10};
    for (int i = 0; i < 6; ++i) {
      const CONC_PARAMS* row = measurement_->ConcList.GetItems(i);
      QCOMPARE(row->Area, uint16_t(1));
      QCOMPARE(row->Disk, uint16_t(1));
      for (double c : row->Conc) QCOMPARE(c, concs[i]);
    }
    QCOMPARE(page.StandardsTab().StdModel->StockPos, 1);
    QCOMPARE(page.StandardsTab().StdComboBox1->currentText(), QStringLiteral("32 Tubes"));
    QCOMPARE(page.StandardsTab().StdComboBox2->currentText(), QStringLiteral("NONE"));
    QCOMPARE(page.StandardsTab().StdComboBox3->currentText(), QStringLiteral("NONE"));
    QCOMPARE(page.StandardsTab().StdModel->rowCount(), 8);
    QCOMPARE(page.StandardsTab().StdModel->CellText(2, 1), QStringLiteral("--"));
    QCOMPARE(page.StandardsTab().StdModel->CellText(2, 2), QStringLiteral("--"));
    QCOMPARE(page.StandardsTab().StdGrid->currentIndex(), page.StandardsTab().StdModel->index(1, 1));
  }

  void modifyVialPosition_data() {
    QTest::addColumn<int>("top");  // rows of column 3; standards 0..4 at 0..4 on 10 tubes
    QTest::addColumn<int>("bottom");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("startMode");
    QTest::addColumn<int>("position");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("stockPos");
    const QList<int> unchanged{0, 1, 2, 3, 4};
    // Rows 3 to 5 are standards 1 to 3. In start mode they are numbered upwards from the answer,
    // 4, 5, 6; standard 4 isn't selected and keeps its 4, as duplicate positions are allowed.
    QTest::newRow("start") << 3 << 5 << true << true << 4 << QList<int>{0, 4, 5, 6, 4} << "" << 1;
    // Starting at 8, the run ends at 10, which is still inside the tray. Starting at 9, further
    // down, it would need 11 and is refused.
    QTest::newRow("start up to the last tube") << 3 << 5 << true << true << 8 << QList<int>{0, 8, 9, 10, 4} << "" << 1;
    QTest::newRow("fixed") << 3 << 5 << true << false << 6 << QList<int>{0, 6, 6, 6, 4} << "" << 1;
    QTest::newRow("fixed on the last tube") << 2 << 6 << true << false << 10 << QList<int>{10, 10, 10, 10, 10} << ""
                                            << 1;
    // When standards are selected too, the stock row is passed over and uses up no number:
    // standards 0 and 1 get 5 and 6, and the stock position stays 1.
    QTest::newRow("stock row and standards") << 1 << 3 << true << true << 5 << QList<int>{5, 6, 2, 3, 4} << "" << 1;
    // Selected alone, the stock row moves the stock vial itself, and every standard except
    // standard 0 follows it to 7.
    QTest::newRow("stock row alone") << 1 << 1 << true << true << 7 << QList<int>{0, 7, 7, 7, 7} << "" << 7;
    QTest::newRow("cancelled") << 3 << 5 << false << true << 4 << unchanged << "" << 1;
    // The whole run is checked before anything is written. Positions 9 and 10 would fit, but the
    // third row would need 11, so none of the three changes.
    QTest::newRow("run passes the tray") << 3 << 5 << true << true << 9 << unchanged
                                         << QString::fromLatin1(_ResetCupExcptionStr) << 1;
    // A first position beyond the tray has its own message, different from the one for a run that
    // only becomes too long on the way.
    QTest::newRow("start beyond the tray") << 3 << 3 << true << true << 11 << unchanged
                                           << QString::fromLatin1(_ResetCupStr) << 1;
    QTest::newRow("fixed beyond the tray") << 3 << 5 << true << false << 11 << unchanged
                                           << QString::fromLatin1(_ResetCupStr) << 1;
    QTest::newRow("stock beyond the tray") << 1 << 1 << true << true << 12 << unchanged
                                           << QString::fromLatin1(_ResetCupStr) << 1;
  }
  void modifyVialPosition() {
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(bool, confirmed);
    QFETCH(bool, startMode);
    QFETCH(int, position);
    QFETCH(QList<int>, positions);
    QFETCH(QString, message);
    QFETCH(int, stockPos);
    SetTubeScript tube;
    tube.answer = {confirmed, startMode, position};
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    FillStandards(*measurement_, 5, 1, 3);
    // StdList is filled beforehand because the cancelled and refused cases compare it as well, and
    // those leave it as it was.
    UpdateStdList(*method_, *measurement_);
    page.StandardsTab().StdModel->Repaint();
    SelectStd(page, top, 3, bottom, 3);
    page.StandardsTab().ChangeStdPopupMenuPopup();
    QVERIFY(page.StandardsTab().ChangeStdPosItem->isVisible());
    page.StandardsTab().ChangeStdPosItem->trigger();
    // Exactly one question is asked in every case, with the tube count of tray 3 as the limit. The
    // range is judged by the page after the answer, which is why the script can return 11 or 12.
    QCOMPARE(tube.asked, (QList<QPair<int, int>>{{SetTubePositionMode, 10}}));
    QCOMPARE(ConcPositions(*measurement_), positions);
    // StdList is compared only when the selection holds nothing but standards; with the stock row
    // in it, just ConcList and the stock position are checked.
    if (top > 1) QCOMPARE(StdPositions(*measurement_), positions);
    QCOMPARE(presenter_->Texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(page.StandardsTab().StdModel->StockPos, stockPos);
  }

  // ---- Checks before the tab is left ----------------------------------------------------

  void checksByConfiguration_data() {
    QTest::addColumn<QList<double>>("stocks");
    QTest::addColumn<QList<double>>("standard");
    QTest::addColumn<bool>("stockOk");
    QTest::addColumn<int>("standards");
    // Configuration 3 (A+B), auto dilution on.
    QTest::newRow("A stock zero") << QList<double>{0, 5, 2} << QList<double>{0, 0, 0} << false << 0;
    QTest::newRow("B stock zero") << QList<double>{10, 0, 2} << QList<double>{0, 0, 0} << false << 0;
    // Configuration 3 uses A and B only, so a zero stock or an excessive standard on C must not
    // keep the user on the tab.
    QTest::newRow("C stock zero is not looked at") << QList<double>{10, 5, 0} << QList<double>{0, 0, 0} << true << 0;
    // Equal to the stock is allowed, as it means an undiluted standard. Only a higher value counts
    // as an error.
    QTest::newRow("equal to the stock") << QList<double>{10, 5, 2} << QList<double>{10, 5, 2} << true << 0;
    QTest::newRow("above on B") << QList<double>{10, 5, 2} << QList<double>{10, 5.5, 2} << true << 2;
    QTest::newRow("above on C is not compared") << QList<double>{10, 5, 2} << QList<double>{1, 1, 50} << true << 0;
  }
  void checksByConfiguration() {
    QFETCH(QList<double>, stocks);
    QFETCH(QList<double>, standard);
    QFETCH(bool, stockOk);
    QFETCH(int, standards);
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    page.StandardsTab().AutoStdCheckBox->setChecked(true);
    method_->ChannelParams.ChannelConfig = 3;
    CONC_PARAMS row;
    for (int c = 0; c < 3; ++c) {
      method_->StockParams.OrigConc[c] = stocks[c];
      row.Conc[c] = standard[c];
    }
    measurement_->ConcList.Add(CONC_PARAMS());
    measurement_->ConcList.Add(row);
    QCOMPARE(page.StandardsTab().CheckStockConcentration(), stockOk);
    // The result is 0 when all is well, and 2 when the second row, at index 1, is above the stock.
    // With the argument 1 that row isn't reached, so the next check expects 0 throughout.
    QCOMPARE(page.StandardsTab().CheckAutoDiluteStandards(2), standards);
    QCOMPARE(page.StandardsTab().CheckAutoDiluteStandards(1), 0);
  }

  // ---- Seen on the screen ----------------------------------------------------------------

  // "Default conc" from the popup fills six rows on the shown page.  With
  // QELTO_SCREENSHOT_DIR set the tab is saved as standards-default-conc.png.
  void defaultConcOnTheShownPage() {
    method_->ChannelParams.ChannelConfig = 3;
    TSetupForm page(*instrument_, *method_, *measurement_, *session_, panels_, &host_);
    page.resize(1100, 700);
    // The configuration was changed from what init() set, so the grid's columns have to be fitted
    // to it: four fixed ones and two channels, the last being column 5.
    page.SetTableColumnCounts();
    page.show();
    page.PageControl->setCurrentIndex(TSetupForm::ConcTab);
    // Cell rectangles and the saved picture depend on a window that is really laid out, so the
    // case waits until it is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.StandardsTab().StdGrid->setCurrentIndex(page.StandardsTab().StdModel->index(1, 4));
    page.StandardsTab().ChangeStdPopupMenuPopup();
    QVERIFY(page.StandardsTab().DefaultMenuItem->isVisible());
    page.StandardsTab().DefaultMenuItem->trigger();
    QCOMPARE(page.StandardsTab().StdGrid->model()->rowCount(), 8);
    // Row 7 is the last of eight rows, standard 5. Its concentration on channel B is the highest
    // default, 10.
    QCOMPARE(page.StandardsTab().StdGrid->model()->index(7, 0).data().toString(), QStringLiteral("5"));
    QCOMPARE(page.StandardsTab().StdGrid->model()->index(7, 5).data().toString(), QStringLiteral("10.0000"));
    QVERIFY(page.StandardsTab().StdGrid->visualRect(page.StandardsTab().StdModel->index(7, 0)).isValid());
    const QByteArray folder = qgetenv("QELTO_SCREENSHOT_DIR");
    if (!folder.isEmpty())
      QVERIFY(page.ConcSheet->grab().save(QString::fromLocal8Bit(folder) + "/standards-default-conc.png"));
  }

  // The program's own Set Tube dialog answers the table's question: a fixed
  // position typed and OK; the fields stop at the tray's tube count; a
  // closed dialog is a cancel.
  void setTubeQuestionRunsTheDialog() {
    SampleEntryMemory entry;
    // QVERIFY and QCOMPARE leave the function when they fail, so the runner is put back by a
    // guard. Without it a failure would leave a runner that refers to this function's locals.
    auto restore = qScopeGuard([] { SetModalRunner({}); });
    // The value -1 can't be a tube count, so it would show that the dialog was never run.
    int limitSeen = -1;
    // Takes the place of the modal loop: it fills in the form, presses its button and hands back
    // the dialog's result. A dialog of another kind is answered as rejected, which makes the case
    // fail on Confirmed.
    SetModalRunner([&](QDialog& dialog) {
      auto* form = qobject_cast<TSetCupForm*>(&dialog);
      if (!form) return int(QDialog::Rejected);
      limitSeen = form->FixedPosEdit->maximum();
      form->FixedPosRadioButton->setChecked(true);
      form->FixedPosEdit->setValue(7);
      form->Button1->click();
      return dialog.result();
    });
    const SetTubeAnswer fixed = AskSetTube(entry, SetTubePositionMode, 10);
    QVERIFY(fixed.Confirmed);
    QVERIFY(!fixed.StartMode);
    QCOMPARE(fixed.Position, 7);
    QCOMPARE(limitSeen, 10);
    AdvanceSetTubePosition(entry, 9);
    QCOMPARE(int(entry.CupPosition), 9);

    // Rejected is also what Qt returns when the user closes a dialog, so both ways of leaving must
    // give an unconfirmed answer.
    SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
    QVERIFY(!AskSetTube(entry, SetTubePositionMode, 10).Confirmed);
  }

 private:
};

// This main creates a QApplication, which the widgets need. The moc include after it is required
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_StandardsTable)
#include "tst_StandardsTable.moc"
