// Parsers of the instrument's replies: they move the data of a reply into
// the status records.
#include "core/Globals.h"
#include "link/FrameDispatcher.h"
#include "link/ReplyParser.h"

namespace {

// Link check: injector sensors, auxiliary power; the link is alive, so the
// watchdog watches it from now on.
void ParseCheckLink(Status& status, const LinkFrame& f) {
  status.InstrumentStatus.InjectorSensorsPresent = f[5] != 0;
  status.InstrumentStatus.AuxiliaryPowerOn = f[6] != 0;
  LinkMonitoring = true;
}

}  // namespace

void RegisterReplyParsers(FrameDispatcher& d, Status& status) {
  ReplyParser::Register(d, status);
  d.SetMainReplyHandler(MainCommand::CheckLink, [&status](const LinkFrame& f) { ParseCheckLink(status, f); });
}
