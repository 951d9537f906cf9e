#pragma once
// Routines that bring the main window and the pages in line with the
// current settings, switch the tool bar and the main menus, and open context
// help.  They act on the windows that exist (the main window `window`, its
// status-row `labels` and the setup, sample and standards pages of `pages`)
// and skip the others (a null pointer is none); the channels, elements and
// colours come from `method`.  GUI thread only.
#include <QString>

class Method;
class TMainForm;
struct MainPages;
struct StatusRowLabels;

// Font colours of the main window's title and lamp-current panels by the
// channel configuration, the setup page's colour panels and the line colour
// of series 0 of the sample page's channel plots.
void RefreshChannelColors(const Method& method, const StatusRowLabels* labels, MainPages* pages);
// Top axis title "IF -- <element>" of the sample page's channel plots.
void RefreshAxisTitles(const Method& method, MainPages* pages);
// Element captions of the setup page.
void RefreshSetupElements(const Method& method, MainPages* pages);
// Body colour and grid visibility of the sample page's channel plots.
void RefreshPlotColors(MainPages* pages);
// Concentration unit in the standards page's axis titles and list columns.
void RefreshStdTitles(MainPages* pages);
// Element titles of the standards page's frames.
void RefreshStdElements(MainPages* pages);
// Columns of the sample table and of the repeat list by the configuration.
void RefreshSampleColumns(const Method& method, MainPages* pages);

// Enables or disables the window's tool buttons and module bar
// (TMainForm::EnableToolBar) and restores the default cursor.
void EnableToolBar(TMainForm* window, bool on);
// Enables or disables the five top-level menus (TMainForm::EnableMainMenus).
void EnableMainMenus(TMainForm* window, bool on);

// Opens the default help file at context number `topic`.
void ShowContextHelp(int topic);
