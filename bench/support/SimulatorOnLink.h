#pragma once
// The instrument simulator on a line of a given name (`link`: the path of
// the pseudo-terminal it makes), without live points: what the benchmarks
// that start the program against it start first.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace bench {

// True once the simulator runs and has said where its line is; else says so
// on stderr.
inline bool StartSimulatorOnLink(QProcess& sim, const QString& link) {
  sim.setProcessChannelMode(QProcess::SeparateChannels);
  sim.start(QStringLiteral(QELTO_SIM_PATH), {QStringLiteral("--no-stream"), QStringLiteral("--link=") + link});
  if (sim.waitForStarted(10000) && sim.waitForReadyRead(10000)) return true;
  std::fprintf(stderr, "simulator did not start\n");
  return false;
}

}  // namespace bench
