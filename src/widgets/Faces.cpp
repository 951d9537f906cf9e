/*
 * Chooses font families for printed pages and dialogs, and fits captions into controls of fixed
 * size. Each family list is worked out once, on first use, and kept, so fonts installed later are
 * not picked up. PrintFace and DialogFace build a font from their list; when it is empty they keep
 * the default font's family and add the style hint.
 */
#include "widgets/Faces.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QRadioButton>
#include <algorithm>

#include "widgets/ChineseTextFace.h"

namespace {

// The first installed family of `wanted`; empty when none is.
QString FirstInstalled(std::initializer_list<const char*> wanted) {
  const QStringList installed = QFontDatabase::families();
  for (const char* name : wanted) {
    const QString family = QString::fromLatin1(name);
    if (installed.contains(family)) return family;
  }
  return QString();
}

// Latin comes first because Qt tries families in order: the Chinese face then serves the
// characters the Latin one lacks.
QStringList Families(const QString& latin, const QString& chinese) {
  QStringList families;
  if (!latin.isEmpty()) families << latin;
  if (!chinese.isEmpty()) families << chinese;
  return families;
}

}  // namespace

QStringList PrintFaceFamilies() {
  static const QStringList families = [] {
    // Printed pages end up in PDF files too: the Chinese face whose glyphs
    // map back to the ideographs, else the installed one.
    QString chinese = ChineseTextFaceFamily();
    if (chinese.isEmpty()) chinese = FirstInstalled({"Noto Serif CJK SC", "Noto Sans CJK SC"});
    return Families(FirstInstalled({"Times New Roman", "Liberation Serif", "DejaVu Serif", "Noto Serif"}), chinese);
  }();
  return families;
}

QStringList DialogFaceFamilies() {
  static const QStringList families =
      Families(FirstInstalled({"Arial", "Liberation Sans", "DejaVu Sans", "Noto Sans"}),
               FirstInstalled({"Noto Sans CJK SC", "Noto Serif CJK SC"}));
  return families;
}

QFont PrintFace(int pointSize) {
  QFont font;
  if (!PrintFaceFamilies().isEmpty()) font.setFamilies(PrintFaceFamilies());
  font.setStyleHint(QFont::Serif);
  if (pointSize > 0) font.setPointSize(pointSize);
  return font;
}

QFont DialogFace(int pixelSize) {
  QFont font;
  if (!DialogFaceFamilies().isEmpty()) font.setFamilies(DialogFaceFamilies());
  font.setStyleHint(QFont::SansSerif);
  if (pixelSize > 0) font.setPixelSize(pixelSize);
  return font;
}

void SizeCaptionsFromText(QWidget* panel) {
  for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
    if (!qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button)) continue;
    const int wanted = button->sizeHint().width();
    if (wanted <= button->width()) continue;
    const QWidget* parent = button->parentWidget();
    // Room ends 2 pixels short of the parent's right edge: x 10 in a parent 200 wide leaves 188.
    const int room = parent ? parent->width() - button->x() - 2 : wanted;
    // The inner max keeps a button from shrinking: with 150 wanted, a width of 100 and room for
    // 80, it stays at 100.
    button->resize(std::min(wanted, std::max(room, button->width())), button->height());
    // Still too narrow: a slightly smaller face for this caption.
    QFont font = button->font();
    // The hint is measured again after each smaller font. A font sized in points reports pixel
    // size -1, so its caption is left alone.
    while (button->sizeHint().width() > button->width() && font.pixelSize() > 8) {
      font.setPixelSize(font.pixelSize() - 1);
      button->setFont(font);
    }
  }
}
