// Parsers of the instrument's replies: they move the data of a reply into
// the status records.
#include "core/Measurement.h"
#include "core/Method.h"
#include "link/FrameDispatcher.h"
#include "link/ReplyParser.h"

namespace {

// Link check: injector sensors, auxiliary power; the link is alive, so the
// watchdog watches it from now on.
void ParseCheckLink(Status& status, std::atomic<bool>& linkMonitoring, const LinkFrame& f) {
  status.InstrumentStatus.InjectorSensorsPresent = f[5] != 0;
  status.InstrumentStatus.AuxiliaryPowerOn = f[6] != 0;
  linkMonitoring = true;
}

}  // namespace

void RegisterReplyParsers(FrameDispatcher& d, Method& method, Measurement& measurement, LiveWriter& writer,
                          Status& status, std::atomic<bool>& linkMonitoring) {
  ReplyParser::Register(d, method, measurement, writer, status, linkMonitoring);
  d.SetMainReplyHandler(MainCommand::CheckLink, [&status, &linkMonitoring](const LinkFrame& f) {
    ParseCheckLink(status, linkMonitoring, f);
  });
}
