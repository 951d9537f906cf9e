#pragma once
// The pictures of the document manager's buttons and its banner, drawn in
// code: a page button 80 x 111, the exit and minimise buttons 30 x 30, the
// wide buttons 105 x 28, the browse button 40 x 28 and the 1 x 140 banner.
#include <QIcon>
#include <QImage>
#include <QString>

namespace ButtonPictures {

enum class Caption { Exit, Minimise };

QImage PageButton(const QString& text, bool lit);
QImage CaptionButton(Caption kind, bool lit);
QImage WideButton(const QString& text, bool lit);
QImage BrowseButton(bool lit);
QImage Banner();
QIcon ProgramIcon();

}  // namespace ButtonPictures
