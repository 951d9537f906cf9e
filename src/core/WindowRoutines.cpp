#include "core/WindowRoutines.h"

#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPrinterInfo>
#include <QWidget>

#include "core/Constants.h"
#include "core/Globals.h"
#include "core/MessageTable.h"

namespace {
constexpr char kTitleSample[] = "Sample";  // _TitleSample
constexpr int kRightCount = 12;
constexpr int kCorner = 6;
constexpr int kEdge = 4;
}  // namespace

std::vector<int> ChannelsOfConfig(int config) {
  switch (config) {
    case 0: return {0};
    case 1: return {1};
    case 2: return {2};
    case 3: return {0, 1};
    case 4: return {0, 2};
    case 5: return {1, 2};
    case 6: return {0, 1, 2};
    default: return {};
  }
}

QString ElementSymbolText(int index) {
  if (index < 0 || index >= static_cast<int>(ElementSymbols.size())) return {};
  return QString::fromLatin1(ElementSymbols[static_cast<size_t>(index)]);
}

QString GetColumnTitle(int column) {
  if (column == 0) return QString::fromLatin1(kTitleSample);
  if (column < 1 || column > 3) return {};
  const std::vector<int> channels = ChannelsOfConfig(ChannelParams.ChannelConfig);
  const size_t slot = static_cast<size_t>(column - 1);
  if (slot >= channels.size()) return {};
  return ElementSymbolText(ChannelParams.Element[channels[slot]]);
}

bool CheckPermission(int right) {
  if (right >= 0 && right < kRightCount && CurrentUserInfo.HasRight(right)) return true;
  ShowMessageByCode(40);
  return false;
}

bool CheckPrinter() {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) return true;
  ShowMessageByCode(32);
  return false;
}

int FrameHitCode(const QRect& client, int x, int y) {
  const int left = client.left();
  const int top = client.top();
  const int right = client.left() + client.width();   // one past the last pixel
  const int bottom = client.top() + client.height();
  const bool nearLeft = x >= left && x < left + kCorner;
  const bool nearRight = x >= right - kCorner && x < right;
  const bool nearTop = y >= top && y < top + kCorner;
  const bool nearBottom = y >= bottom - kCorner && y < bottom;
  if (nearLeft && nearTop) return HitTopLeft;
  if (nearRight && nearTop) return HitTopRight;
  if (nearRight && nearBottom) return HitBottomRight;
  if (nearLeft && nearBottom) return HitBottomLeft;
  if (y >= bottom - kEdge && y <= bottom) return HitBottom;
  if (y >= top && y <= top + kEdge) return HitTop;
  if (x >= right - kEdge && x <= right) return HitRight;
  if (x >= left && x <= left + kEdge) return HitLeft;
  return HitNowhere;
}

int FrameHitTest(QWidget* window, int x, int y) {
  if (!window) return HitNowhere;
  const int code = FrameHitCode(window->rect(), x, y);
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (code) {
    case HitTopLeft: case HitBottomRight: shape = Qt::SizeFDiagCursor; break;
    case HitTopRight: case HitBottomLeft: shape = Qt::SizeBDiagCursor; break;
    case HitTop: case HitBottom: shape = Qt::SizeVerCursor; break;
    case HitLeft: case HitRight: shape = Qt::SizeHorCursor; break;
    default: break;
  }
  window->setCursor(shape);
  return code;
}

void DrawTextAligned(QPainter& canvas, int alignment, const QString& text, const QRect& rect) {
  const QFontMetrics metrics = canvas.fontMetrics();
  const int right = rect.left() + rect.width();
  int x = 0;
  switch (alignment) {
    case 0: x = rect.left() + metrics.height(); break;
    case 1: x = right - metrics.horizontalAdvance(text + QLatin1Char('W')); break;
    case 2: x = rect.left() + (rect.width() - metrics.horizontalAdvance(text)) / 2; break;
    default: return;
  }
  // The text's top lies at the rectangle's top.
  canvas.drawText(x, rect.top() + metrics.ascent(), text);
}

namespace {
// A 1-pixel frame: `topLeft` on the top and left edges, `bottomRight` on the
// bottom and right edges.
void Frame3D(QPainter& canvas, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  if (r.width() <= 0 || r.height() <= 0) return;
  canvas.setPen(topLeft);
  canvas.drawLine(r.left(), r.bottom(), r.left(), r.top());
  canvas.drawLine(r.left(), r.top(), r.right(), r.top());
  canvas.setPen(bottomRight);
  canvas.drawLine(r.right(), r.top(), r.right(), r.bottom());
  canvas.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
}
}  // namespace

void DrawBevel(QPainter& canvas, const QRect& rect, bool thin) {
  const QPalette palette;
  const QColor highlight = palette.color(QPalette::Light);
  const QColor darkShadow = palette.color(QPalette::Shadow);
  const QColor face = palette.color(QPalette::Button);
  canvas.save();
  canvas.setBrush(Qt::NoBrush);
  Frame3D(canvas, rect, highlight, darkShadow);
  if (!thin) {
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    Frame3D(canvas, inner, face, face);
    Frame3D(canvas, inner.adjusted(1, 1, -1, -1), darkShadow, highlight);
  }
  canvas.restore();
}

bool GetFileDateText(const QString& fileName, const QString& pattern, QString* text) {
  const QFileInfo info(fileName);
  if (!info.exists()) return false;
  if (text) *text = info.lastModified().toString(pattern);
  return true;
}

void AddOperationLog(const QString& text) {
  // Nothing is stored: the log viewer shows what its database already holds.
  Q_UNUSED(text);
}
