#pragma once
// A program a test starts (the workstation, the launcher, the simulator)
// ends with the test's own process.  Without this, a test program stopped
// by QtTest's time limit or by ctest leaves its child running; the child
// keeps ctest's output pipe open, and ctest then waits for it for ever.
#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

// Call before process.start().
inline void EndWithTest(QProcess& process) {
  const pid_t test = getpid();
  process.setChildProcessModifier([test] {
    // Between fork and exec: only async-signal-safe calls.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != test) _exit(127);  // the test ended before the line above
  });
}

}  // namespace testsupport
