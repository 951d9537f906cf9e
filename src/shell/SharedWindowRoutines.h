#pragma once
// Routines that bring the main window and the pages in line with the
// current settings, switch the tool bar and the main menus, and open context
// help.  They act on the windows that exist (the main window `window` and
// its setup, sample and standards pages) and skip the others (a null `window`
// is none); the channels, elements and colours come from `method`.  GUI
// thread only.
#include <QString>

class Method;
class TMainForm;

// Font colours of the main window's title and lamp-current panels by the
// channel configuration, the setup page's colour panels and the line colour
// of series 0 of the sample page's channel plots.
void RefreshChannelColors(const Method& method, TMainForm* window);
// Top axis title "IF -- <element>" of the sample page's channel plots.
void RefreshAxisTitles(const Method& method, TMainForm* window);
// Element captions of the setup page.
void RefreshSetupElements(const Method& method, TMainForm* window);
// Body colour and grid visibility of the sample page's channel plots.
void RefreshPlotColors(TMainForm* window);
// Concentration unit in the standards page's axis titles and list columns.
void RefreshStdTitles(TMainForm* window);
// Element titles of the standards page's frames.
void RefreshStdElements(TMainForm* window);
// Columns of the sample table and of the repeat list by the configuration.
void RefreshSampleColumns(const Method& method, TMainForm* window);

// Enables or disables the tool buttons and the module bar (the Stop button
// stays enabled), clears the busy text and restores the default cursor.
void EnableToolBar(TMainForm* window, bool on);
// Enables or disables the five top-level menus (TMainForm::EnableMainMenus).
void EnableMainMenus(TMainForm* window, bool on);

// Opens the default help file at context number `topic`.
void ShowContextHelp(int topic);
