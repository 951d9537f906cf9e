#pragma once
// What the scripted self-diagnosis runs of the real program share: the
// script's opening (the start-up, the wizard from the menu, Next through the
// basic information and the status checks, every item ticked on entering the
// choice, Next into the module tests), the simulator's arguments and the
// program's environment.  The module tests take more than an hour of program
// time, which passes on the shared clock (scripted::SharedClock).
//
// Next is pressed once a page's work has ended: the basic information once
// the board's version shows (its last line), the status checks once their
// suggestions show.  A test's own lines follow the opening: what it waits
// for in the module tests, then the report.
#include <QByteArray>
#include <QStringList>

#include "ScriptedProgram.h"

namespace selfcheck {

inline QByteArray Script(const char* afterOpening) {
  return QByteArray(
             "wait-window ASCInitForm\n"
             "click ASCInitForm/btnStart\n"
             "wait-startup\n"
             "trigger StartSelfCheckingS1\n"
             "wait-window SelfForm\n"
             "wait-until 300000 SelfForm/lbMainVer text != ?\n"
             "click SelfForm/btnNext\n"
             "wait-until 300000 SelfForm/moSug plainText !=\n"
             "click SelfForm/btnNext\n"
             "click SelfForm/btnNext\n") +
         afterOpening;
}

// The simulator reads back within a second and streams every half second;
// `more` are the test's own arguments.
inline QStringList SimArguments(const scripted::SharedClock& clock, const QStringList& more = {}) {
  return QStringList{QStringLiteral("--readback-ms=1000"), QStringLiteral("--stream-ms=500"), clock.SimArgument()} +
         more;
}

// The wizard is offered in the Chinese (PRC) locale.
inline QStringList Environment(const scripted::SharedClock& clock) {
  return {QStringLiteral("LANG=zh_CN.UTF-8"), QStringLiteral("LC_ALL=zh_CN.UTF-8"), clock.ProgramEnvironment()};
}

}  // namespace selfcheck
