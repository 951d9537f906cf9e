#pragma once
// The upload of the measured unknowns' concentrations to the laboratory
// database.
//
// Only unknowns whose name (the barcode the barcode window gave them) is
// exactly 10 characters long take part.  A record that was never measured
// sends nothing: a zero would stand in the laboratory's records for a
// sample nobody measured.  Each of a measured record's three
// analysis-element slots, in order, names an element (index 0..10; the
// barcode window marks a slot it did not fill with NoElement, older records
// hold 0.0 there): the slot is sent with the concentration and unit of the
// method channel that measures that element, as the result table shows
// them (report/ResultCellTexts.h) with the unit name right after the number
// ("0.1234ug/L"; liquid unit names for sample kind 0, solid ones for any
// other kind).  A negative concentration goes up as "0.0000", as the result
// table shows it.  Not sent, and counted for the status line: a slot whose
// element no channel measures, and a slot without a concentration (amount
// or volume 0, or no number); a slot whose element was already sent for the
// record is skipped.
#include <QList>
#include <QString>

#include "platform/LabDatabaseClient.h"

class Measurement;
class Method;

// What one press of the upload sends and what it leaves out.
struct UploadPlan {
  QList<LabResult> rows;    // in order
  int barcoded = 0;         // unknowns named with a 10-character code
  int notMeasured = 0;      // of those, never measured: nothing sent
  int withoutItems = 0;     // measured, but no analysis item in any slot
  int itemsNotInMethod = 0; // analysis items no channel of the method measures
  int withoutConc = 0;      // items without a concentration: amount or volume 0 (or not a number)
  int withoutCurveConc = 0; // items without a concentration: none from the curve (or its unit)
  int negative = 0;         // rows sent as "0.0000" for a negative concentration
};

UploadPlan PlanUpload(Method& method, Measurement& measurement);

// The status line after a press whose rows all went to `where`: how many
// were sent and, by reason, what was left out.
QString UploadStatusText(const UploadPlan& plan, const QString& where);
