#pragma once
// The texts of the result table: one builder per column, asked by row (and
// channel), used alike by the result grid, the printed report, the exports
// and the upload to the laboratory database.
//
// A row number addresses one line of the table.  Row 0 holds the column
// titles; the data rows follow in up to four blocks, each present only when
// its switch is on, always in this order:
//   1. carrier-blank pair (withStdBlanks): the second-to-last and the last
//      record of StdBlankList; both rows empty when it holds fewer than two;
//   2. standards (withStds): every standard of StdList when withStdBlanks is
//      on, otherwise only those with fit flag 0 in StdDeleteList (a standard
//      without a flag counts as left out);
//   3. sample-blank pair (withUnkBlanks): as 1. over UnkBlankList;
//   4. the unknowns of UnkList.
// The result grid and the exports use withStdBlanks off, withStds on,
// withUnkBlanks off: titles, the standards of the fit, the unknowns.
//
// Nothing is cached: every call reads the current lists and method.  A row
// outside the table, an empty pair row or a channel other than 0, 1, 2
// gives "", and so does every value cell (IF, SD, RSD, Conc.) of an
// unknown that is not measured.  Numbers go through FormatFloat: IF "0.00", SD "0.0000",
// RSD "0.00", Conc. "0.0000".  GUI thread only, like the lists.
#include <QString>
#include <cstdint>

class Measurement;
class Method;
struct SAMPLE_PARAMS;

QString ResultNoText(Measurement& measurement, int row, bool withStdBlanks, bool withStds, bool withUnkBlanks);
QString ResultNameText(Measurement& measurement, int row, bool withStdBlanks, bool withStds, bool withUnkBlanks);
// Channel 0 A, 1 B, 2 C.  Row 0: the channel's element symbol, a blank and
// the column word ("As IF"); "" when the channel has no element (index
// above 10).  The title is drawn in the channel's colour (ResultTitleColor).
QString ResultIfText(Method& method, Measurement& measurement, int channel, int row, bool withStdBlanks, bool withStds,
                     bool withUnkBlanks);
QString ResultSdText(Method& method, Measurement& measurement, int channel, int row, bool withStdBlanks, bool withStds,
                     bool withUnkBlanks);
QString ResultRsdText(Method& method, Measurement& measurement, int channel, int row, bool withStdBlanks, bool withStds,
                      bool withUnkBlanks);
// Standards: their own concentration; blanks: ""; unknowns: UnknownConcText.
QString ResultConcText(Method& method, Measurement& measurement, int channel, int row, bool withStdBlanks,
                       bool withStds, bool withUnkBlanks);
// Standards: the concentration-unit name of the record's unit; blanks: "";
// unknowns: the liquid (kind 0) or solid (kind 1) unit name, "" for any
// other kind.  A unit index outside its list gives "".
QString ResultUnitText(Method& method, Measurement& measurement, int channel, int row, bool withStdBlanks,
                       bool withStds, bool withUnkBlanks);

// The factor that turns unknown `index`'s curve concentration of `channel`
// (standards' unit) into its reported concentration: dilution x volume /
// amount / UnitFactor.  NaN when the record or channel does not exist, the
// amount or the volume is 0 or not finite, or the factor is not finite.
double SampleConcFactor(Method& method, Measurement& measurement, int index, int channel);

// The Conc. text of unknown `index` of UnkList for `channel`: "" when
// SampleConcFactor is not finite (no concentration can be given) or the
// record is not measured; "0.0000" when its concentration is negative or not
// a number; otherwise the concentration times the factor with "0.0000".
QString UnknownConcText(Method& method, Measurement& measurement, int index, int channel);

// Standards of StdList with fit flag 0.
int FittedStandardCount(Measurement& measurement);
// Rows of the table with these switches, the title row included.
int ResultRowCount(Measurement& measurement, bool withStdBlanks, bool withStds, bool withUnkBlanks);
// The colour (0x00BBGGRR) the titles of `channel` are drawn in; the colour
// of channel A for any other channel.
int32_t ResultTitleColor(Method& method, int channel);
