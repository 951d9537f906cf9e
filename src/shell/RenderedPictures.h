#pragma once
// The tool-bar and module-bar pictures drawn at build time from our SVG
// drawings (src/shell/pictures/RenderPictures.cpp), at the sizes the bars
// show them.
#include <QByteArray>
#include <QString>

// The packed pixels (shell/PackedPicture.h) of picture `name` ("tool_new")
// drawn `size` pixels square; empty when it was not drawn at that size.
QByteArray RenderedPicture(const QString& name, int size);
