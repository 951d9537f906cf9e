/*
 * Keeps a debt list of replies, appended by Owe and paid off one at a time by Take. Take and Owed
 * first purge lapsed entries against the caller's clocks, so no timer is needed. Nothing here
 * locks.
 */
#include "link/LateReplies.h"

#include <QString>
#include <algorithm>

#include "foundation/LogCategories.h"

void LateReplies::Owe(const ReplyEcho& echo, const LinkFrame& frame, bool anyFrame, int count, int64_t until,
                      RealTime untilReal) {
  if (count > 0) entries_.push_back({echo, frame, anyFrame, count, until, untilReal});
}

void LateReplies::DropLapsed(int64_t now, RealTime nowReal) {
  std::erase_if(entries_, [&](const Entry& e) {
    if (e.count <= 0) return true;
    // Both clocks must be strictly past their limits: with `until` 5000, tick 5000 still waits,
    // and 5001 lapses only if the wall time has passed too.
    if (now <= e.until || nowReal <= e.untilReal) return false;
    qCDebug(lcLink).nospace().noquote() << "reply of command " << e.echo.command
                              << (e.echo.address == kAccessoryAddress ? QStringLiteral("/%1").arg(e.echo.subCommand)
                                                                      : QString())
                              << " no longer awaited: the instrument's time for it is over (taken for lost)";
    return true;
  });
}

bool LateReplies::Take(const ReplyEcho& echo, const LinkFrame* waiting, int64_t now, RealTime nowReal) {
  DropLapsed(now, nowReal);
  const auto owed = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.echo == echo; });
  if (owed == entries_.end()) return false;
  // Decided before the entry may be erased, since erasing invalidates `owed`. Even when this is
  // false, the debt shrinks: a count of 2 becomes 1, then the entry goes.
  const bool drop = owed->anyFrame || !waiting || *waiting == owed->frame;
  if (--owed->count <= 0) entries_.erase(owed);
  return drop;
}

int LateReplies::Owed(int64_t now, RealTime nowReal) {
  DropLapsed(now, nowReal);
  int count = 0;
  for (const Entry& e : entries_) count += e.count;
  return count;
}
