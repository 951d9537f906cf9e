#include "core/WindowRoutines.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "core/Method.h"
#include "core/Session.h"
#include "foundation/Constants.h"
#include "foundation/MessageTable.h"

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

QString GetColumnTitle(Method& method, int column) {
  if (column == 0) return QString::fromLatin1(kTitleSample);
  if (column < 1 || column > 3) return {};
  const std::vector<int> channels = ChannelsOfConfig(method.ChannelParams.ChannelConfig);
  const size_t slot = static_cast<size_t>(column - 1);
  if (slot >= channels.size()) return {};
  return ElementSymbolText(method.ChannelParams.Element[channels[slot]]);
}

bool CheckPermission(Session& session, int right) {
  if (right >= 0 && right < kRightCount && session.CurrentUserInfo.HasRight(right)) return true;
  ShowMessageByCode(40);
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

bool GetFileDateText(const QString& fileName, const QString& pattern, QString* text) {
  const QFileInfo info(fileName);
  if (!info.exists()) return false;
  if (text) *text = info.lastModified().toString(pattern);
  return true;
}

namespace {
OperationLogSink& LogSink() {
  static OperationLogSink sink;
  return sink;
}
}  // namespace

QString AddOperationLog(const QString& text) { return LogSink() ? LogSink()(text) : QString(); }

void SetOperationLogSink(OperationLogSink sink) { LogSink() = std::move(sink); }

bool CheckFileExists(const QString& path) {
  if (QFileInfo(path).isFile()) return true;
  ShowError(QStringLiteral("The file \"%1\" does not exist.").arg(QDir::toNativeSeparators(path)));
  return false;
}
