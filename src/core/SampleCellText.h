#pragma once
// The texts of the measurement's result table: one routine turns a row
// record into the text of one cell.  The result grid of the sample page,
// the exports of the result table and the printed measurement table all
// show these texts.
//
// Tabs: 0 signal ("IF"), 1 concentration ("Conc"), 2 SD, 3 RSD(%),
// 4 detection limit ("D.L").  Columns: 0 number or name, 1 rack, 2 rack
// type, 3 vial position, 4..6 the channels of the configuration in A, B, C
// order (SampleColumnChannel).
#include <QString>

#include "core/SampleRecords.h"

class Measurement;
class Method;

inline constexpr int SampleTabCount = 5;
inline constexpr int SampleFirstChannelColumn = 4;

// The channel (0 A, 1 B, 2 C) that grid column `column` shows under the
// current channel configuration; a column the configuration does not map
// (and any column before the channel columns) reads as channel A.
int SampleColumnChannel(Method& method, int column);

// True when `s` is a standard of StdList whose fit flag is 1 (left out of
// the calibration fit).
bool IsExcludedStandard(Measurement& measurement, const SAMPLE_PARAMS* s);

// Finds `s` in the four lists: `type` 0 carrier blanks, 1 standards, 2
// sample blanks, 3 samples, and its `index` in that list; false (-1, -1)
// for null or a record of no list.  Records asked for in table order are
// found without a search.
bool LocateSample(Measurement& measurement, const SAMPLE_PARAMS* s, int* type, int* index);

// The list `s` belongs to: 0 carrier blanks, 1 standards, 2 sample blanks,
// 3 samples; -1 for null or a record of no list.
int SampleListTypeOf(Measurement& measurement, const SAMPLE_PARAMS* s);

// The text of the cell (tab, record, column); empty for a null record.
QString SampleCellText(Method& method, Measurement& measurement, int tab, const SAMPLE_PARAMS* s, int column);

// The title over `column` on tab `tab`: "Sample", "Rack No.", "Rack type",
// "Pos.", over a channel column its element symbol, on the "Conc" tab
// followed by the standards' unit of that channel in round brackets.
QString SampleColumnTitle(Method& method, int tab, int column);
