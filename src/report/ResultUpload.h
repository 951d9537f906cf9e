#pragma once
// The upload of the measured unknowns' concentrations to the laboratory
// database.
//
// Only unknowns whose name (the barcode the barcode window gave them) is
// exactly 10 characters long take part.  Each of a record's three
// analysis-element slots, in order, names an element (index 0..10; the
// barcode window marks a slot it did not fill with NoElement): the slot is
// sent with the concentration and unit of the method channel that measures
// that element, as the result table shows them (report/ResultCellTexts.h)
// with the unit name right after the number ("0.1234ug/L"; liquid unit
// names for sample kind 0, solid ones for any other kind).  The first slot
// whose element no channel measures (an unfilled slot among them) ends the
// record; a slot whose element was already sent for the record is skipped,
// and so is a slot without a concentration (amount or volume 0).
#include <QList>

#include "platform/LabDatabaseClient.h"

class Measurement;
class Method;

// The rows one press of the upload sends, in order.
QList<LabResult> UploadRows(Method& method, Measurement& measurement);
