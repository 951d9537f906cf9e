#pragma once
// The Chinese face of printed pages, made so that text copied out of a PDF
// is the text that was drawn.
//
// The simplified-Chinese serif (Noto Serif CJK SC) draws the Kangxi radicals
// (U+2F00 ...) and the CJK radicals supplement with the very glyphs of the
// ideographs they look like ("⼀" and "一" share one glyph).  A PDF writer
// that names each glyph by the lowest code point mapped to it then writes
// "⼀⼟⼄" for "一土乙", and search and copy fail.  This face is that font
// with those radical code points removed from its character map, under a
// family name of its own; it is made in memory once, on first use.
#include <QString>

// The family of the face; empty when the font file is not installed or
// cannot be read (callers then name the installed face instead).
QString ChineseTextFaceFamily();

// The font made from `fontFile` (a collection or a single font) face
// `faceFamily`: radicals removed from the character map and the family
// renamed to `newFamily`.  Empty when the file is no such font.
QByteArray MakeChineseTextFace(const QByteArray& fontFile, const QString& faceFamily, const QString& newFamily);
