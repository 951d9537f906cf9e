#pragma once
// The faces of printed pages and of dialogs with fixed geometry.  Their
// layouts are measured in the Windows faces "Times New Roman", "Arial" and
// "MS Sans Serif"; the metric-compatible Liberation faces stand in for them
// (a wider face makes numbers run together and cuts captions).  Chinese text
// goes to an explicit simplified-Chinese face, so no Latin face's fallback
// picks a Japanese or Korean one.  A face that is not installed is skipped.
#include <QFont>
#include <QStringList>

// Families in order of preference: the serif of printed pages, the sans
// serif of dialogs, each followed by the Chinese face.
QStringList PrintFaceFamilies();
QStringList DialogFaceFamilies();

// The serif of printed pages at `pointSize` (unset when <= 0).
QFont PrintFace(int pointSize = 0);
// The sans serif of dialogs at `pixelSize` (unset when <= 0).
QFont DialogFace(int pixelSize = 0);

class QWidget;
// Widens every check box and radio button inside `panel` whose caption
// does not fit its fixed width (the style's box and spacing differ from
// the ones the geometry was made for), as far as its parent allows, and
// then draws a caption that still does not fit a pixel or two smaller.
void SizeCaptionsFromText(QWidget* panel);
