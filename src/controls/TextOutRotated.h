#pragma once
// Draws `text` turned counter-clockwise by `angle` whole degrees, with the
// top-left corner of its (unturned) text cell at (x, y), in the painter's
// current font and pen.
#include <QString>

class QPainter;

void TextOutRotated(QPainter& canvas, int angle, int x, int y, const QString& text);
// Unturned text with its top-left corner at (x, y).
void TextOutAt(QPainter& canvas, int x, int y, const QString& text);
