#pragma once
// The samples a report prints when a range is defined: a range text such as
// "1,2,3-7" turned into the list of sample number texts it selects, and the
// test the report layouts make for each sample of UnkList.  GUI thread.
#include <QString>
#include <QStringList>

class Measurement;
class Method;

// Checks `text` against the number texts of the samples of UnkList.  The
// text is split at every comma into items, which are not trimmed.  Inside
// an item each "-" closes a range start (the characters since the item start
// or the previous "-", read as a decimal integer); the characters after the
// last "-" are the range end.  An item with a "-" and a non-empty end
// selects every number start..end, each of which must be the number text of
// a sample (a start above the end selects nothing); any other item must
// equal a sample's number text as it stands.  An empty text or item, a
// bound that is not a decimal integer and a number no sample carries all
// give false.  `list` is emptied first and then receives the selected
// number texts in the order of the text.
bool ParsePrintRange(Measurement& measurement, const QString& text, QStringList& list);

// True when PrintParams.ReportRangeStyle is 0 (print all samples);
// otherwise true exactly when the sample at `index` of UnkList exists and
// its number text is in `list`.
bool IsSampleInPrintRange(Method& method, Measurement& measurement, int index, const QStringList& list);
