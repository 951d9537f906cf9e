// Parsers of the instrument's replies: they move the data of a reply into
// the program-wide status records.
#include "core/Globals.h"
#include "link/FrameDispatcher.h"
#include "link/ReplyParser.h"

namespace {

// Link check: injector sensors, auxiliary power; the link is alive, so the
// watchdog watches it from now on.
void ParseCheckLink(const LinkFrame& f) {
  InstrumentStatus.InjectorSensorsPresent = f[5] != 0;
  InstrumentStatus.AuxiliaryPowerOn = f[6] != 0;
  LinkMonitoring = true;
}

}  // namespace

void RegisterReplyParsers(FrameDispatcher& d) {
  ReplyParser::Register(d);
  d.SetMainReplyHandler(38, ParseCheckLink);
}
