/*
 * Pushes the method's channels, elements and colours into widgets that already exist. Each refresh
 * reads the method afresh and keeps no state, so it can be repeated at will, and a caller runs
 * those whose settings changed. Pages are reached through Built(), and a null result ends that
 * part of the work. The last routines switch the tool bar and menus and open help.
 */
#include "shell/SharedWindowRoutines.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTreeWidget>

#include "controls/TMyAxis.h"
#include "controls/TMyPlot.h"
#include "controls/TMySeries.h"
#include "core/Method.h"
#include "core/WindowRoutines.h"
#include "foundation/Constants.h"
#include "measure/TSampleForm.h"
#include "measure/TSampleFrameForm.h"
#include "measure/TStdForm.h"
#include "measure/TStdFrameForm.h"
#include "setup/TSetupForm.h"
#include "shell/HtmlHelp.h"
#include "shell/PageCommands.h"
#include "shell/MainForm.h"
#include "shell/MainPages.h"
#include "shell/StatusRowLabels.h"
#include "shell/MainFormTexts.h"

namespace {

constexpr int kRepeatColumnWidth = 70;

// Red is in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor ColorOf(int32_t color) {
  const uint32_t c = static_cast<uint32_t>(color);
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

void SetFontColor(QLabel* label, const QColor& color) {
  if (!label) return;
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
}

// Indices outside 0 to 10 get no element symbol from the routines here.
bool ElementShown(int element) { return element >= 0 && element <= 10; }

}  // namespace

// Labels go by slot and plots by channel. If the configuration yields channels 1 and 2, the LampA
// and LampB labels take the colours of channels 1 and 2, while each plot keeps the colour of its
// own channel. The label arrays hold three entries, so the configuration must not yield more than
// three channels. Labels of unused slots keep their colour.
void RefreshChannelColors(const Method& method, const StatusRowLabels* labels, MainPages* pages) {
  const int config = method.ChannelParams.ChannelConfig;
  if (labels) {
    QLabel* titles[3] = {labels->LampA.TitlePanel, labels->LampB.TitlePanel, labels->LampC.TitlePanel};
    QLabel* currents[3] = {labels->ACurrentPanel, labels->BCurrentPanel, labels->CCurrentPanel};
    const std::vector<int> channels = ChannelsOfConfig(config);
    for (size_t slot = 0; slot < channels.size(); ++slot) {
      const QColor color = ColorOf(method.SystemParams.Color[channels[slot]]);
      SetFontColor(titles[slot], color);
      SetFontColor(currents[slot], color);
    }
  }
  if (pages && pages->SetupForm) pages->SetupForm->InstrumentSettingsTab().ShowChannelColors(method.SystemParams);
  if (TSampleForm* const page = pages ? pages->SampleForm.Built() : nullptr) {
    for (int channel = 0; channel < 3; ++channel) {
      TMyPlot* plot = page->Plot(channel);
      if (TMySeries* series = plot ? plot->GetSeries(0) : nullptr)
        series->SetLineColor(method.SystemParams.Color[channel]);
    }
  }
}

void RefreshAxisTitles(const Method& method, MainPages* pages) {
  TSampleForm* const page = pages ? pages->SampleForm.Built() : nullptr;
  if (!page) return;
  for (int channel = 0; channel < 3; ++channel) {
    const int element = method.ChannelParams.Element[channel];
    // The plot then keeps the title it had.
    if (!ElementShown(element)) continue;
    if (TMyPlot* plot = page->Plot(channel))
      plot->TopAxis()->SetTitle(QStringLiteral("IF -- ") + ElementSymbolText(element));
  }
}

void RefreshSetupElements(const Method& method, MainPages* pages) {
  if (pages && pages->SetupForm) pages->SetupForm->InstrumentSettingsTab().ShowElements(method.ChannelParams);
}

void RefreshPlotColors(MainPages* pages) {
  if (TSampleForm* const page = pages ? pages->SampleForm.Built() : nullptr) page->ApplyPlotColors();
}

void RefreshStdTitles(MainPages* pages) {
  if (TStdForm* const page = pages ? pages->StdForm.Built() : nullptr) page->RefreshStdTitles();
}

void RefreshStdElements(MainPages* pages) {
  if (TStdForm* const page = pages ? pages->StdForm.Built() : nullptr) page->RefreshStdElements();
}

void RefreshSampleColumns(const Method& method, MainPages* pages) {
  TSampleForm* const page = pages ? pages->SampleForm.Built() : nullptr;
  if (!page) return;
  const std::vector<int> channels = ChannelsOfConfig(method.ChannelParams.ChannelConfig);
  // Without channels both tables stay as they are.
  if (channels.empty()) return;
  TSampleFrameForm* frame = page->SampleFrame();
  // Four fixed columns precede the channels and the repeat list has one, so two channels make 6
  // and 3 columns.
  frame->SetColumnCount(4 + static_cast<int>(channels.size()));
  QTreeWidget* list = frame->RepeatList;
  // Setting the header labels replaces every caption, so the first one is read beforehand and put
  // back.
  const QString first = list->headerItem()->text(0);
  list->setColumnCount(1 + static_cast<int>(channels.size()));
  QStringList captions{first};
  for (int channel : channels) {
    const int element = method.ChannelParams.Element[channel];
    // An element without a symbol still adds an empty caption, which keeps the later captions over
    // their own channels.
    captions << (ElementShown(element) ? ElementSymbolText(element) : QString());
  }
  list->setHeaderLabels(captions);
  for (int column = 1; column < list->columnCount(); ++column) list->setColumnWidth(column, kRepeatColumnWidth);
}

// Qt stacks override cursors, so one restore would uncover the next; the loop empties the stack.
// It also runs without a window and when switching off, so a caller wanting a wait cursor must set
// it after this call.
void EnableToolBar(TMainForm* window, bool on) {
  if (window) window->EnableToolBar(on);
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void EnableMainMenus(TMainForm* window, bool on) {
  if (window) window->EnableMainMenus(on);
}

void ShowContextHelp(int topic) { ShowHtmlHelp(nullptr, HH_HELP_CONTEXT, topic, QString()); }
