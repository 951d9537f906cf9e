#pragma once
// The program's logging categories, one per subsystem.
//
// All are off by default (only warnings and worse pass); switch one on with
// the environment variable QT_LOGGING_RULES, e.g.
//   QT_LOGGING_RULES="qelto.link.debug=true"      the instrument link
//   QT_LOGGING_RULES="qelto.*.debug=true"         everything
// The link logs re-sends (with their command code), checksum errors,
// watchdog trips, reconnects and failed exchanges.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLink)     // qelto.link: frames, exchanges, receive thread, watchdog
Q_DECLARE_LOGGING_CATEGORY(lcShell)    // qelto.shell: main window, start-up, keep-alive, close
Q_DECLARE_LOGGING_CATEGORY(lcMeasure)  // qelto.measure: the measurement run
Q_DECLARE_LOGGING_CATEGORY(lcSetup)    // qelto.setup: the method and instrument setup
Q_DECLARE_LOGGING_CATEGORY(lcReport)   // qelto.report: reports and export
Q_DECLARE_LOGGING_CATEGORY(lcCore)     // qelto.core: settings, files, records
