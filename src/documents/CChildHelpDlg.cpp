/*
 * Lays out a page of centred text lines and turns two of its labels into links. The constructor
 * keeps the web and mail labels, colours them and installs the page as their event filter. A
 * left-button release on either one reaches eventFilter, which calls the matching slot, and the
 * slot hands the address to the shell service.
 */
#include "CChildHelpDlg.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

#include "ButtonPictures.h"
#include "DialogUnits.h"
#include "HelpTexts.h"
#include "IShellOperations.h"

namespace {
QFont HelpFont(int pixelHeight) {
  QFont font;
  font.setPixelSize(pixelHeight);
  font.setWeight(QFont::DemiBold);
  return font;
}

// The label takes the designed place, grown about its centre line and
// downwards where the face in use needs more room for the line (a CJK face
// is taller than the design's).
QLabel* CentredLabel(QWidget* parent, const QString& text, const QRect& rect, int fontHeight) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setFont(HelpFont(fontHeight));
  label->setTextFormat(Qt::PlainText);
  const QFontMetrics metrics(label->font());
  QRect place = rect;
  place.setHeight(std::max(rect.height(), metrics.height()));
  const int width = std::max(rect.width(), metrics.horizontalAdvance(text) + 4);
  // The left edge is set before the width, because setLeft keeps the right edge and so changes the
  // width. A place 100 wide at x 200 has its centre at 249; a text of 136 makes the width 140 and
  // the left edge 179.
  place.setLeft(rect.center().x() - width / 2);
  place.setWidth(width);
  label->setGeometry(place);
  return label;
}
}  // namespace

CChildHelpDlg::CChildHelpDlg(QWidget* parent) : PageBase(parent) {
  const int large = 22, small = 13;
  CentredLabel(this, QStringLiteral("资源管理"), PageDu(187, 23, 186, 18), large);
  CentredLabel(this, QStringLiteral("如需了解更多的信息，请访问我们的网站"), PageDu(187, 84, 186, 11), small);
  webLink_ = CentredLabel(this, HelpTexts::kWebAddress, PageDu(187, 100, 186, 11), small);
  CentredLabel(this, QStringLiteral("或发送电子邮件到"), PageDu(187, 116, 186, 11), small);
  mailLink_ = CentredLabel(this, HelpTexts::kMailAddress, PageDu(187, 132, 186, 11), small);
  // A QLabel showing plain text has no click signal, so the page must watch the labels' events
  // itself.
  for (QLabel* link : {webLink_, mailLink_}) {
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 204));
    link->setPalette(palette);
    link->setCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);
  }
  auto* logo = new QLabel(this);
  logo->setGeometry(PageDu(204, 156, 156, 38));
  logo->setAlignment(Qt::AlignCenter);
  logo->setPixmap(ButtonPictures::ProgramIcon().pixmap(48, 48));
  CentredLabel(this, HelpTexts::kRightsLine, PageDu(177, 208, 206, 11), small);
}

void CChildHelpDlg::OnWebLink() { ShellOperations().Open(HelpTexts::kWebAddress); }

void CChildHelpDlg::OnMailLink() { ShellOperations().Open(QStringLiteral("mailto:") + HelpTexts::kMailAddress); }

// The type is tested before the cast, since the event is a QMouseEvent only then. The event still
// goes on to the base class after a link was opened.
bool CChildHelpDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == webLink_) OnWebLink();
    else if (watched == mailLink_) OnMailLink();
  }
  return PageBase::eventFilter(watched, event);
}
