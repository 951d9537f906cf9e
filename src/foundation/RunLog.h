#pragma once
// The run log: a plain-text trace of the program's steps for service staff.
// Each call appends one line "yyyy-mm-dd hh:mm:ss.zzz : <message> " to
// "QELTO-LOG-1.log" in the current folder (its place in the user's copy when
// that folder lies in another user's tree, TreeFiles.h); when that file grows past
// RunLogMaxSize bytes it becomes "QELTO-LOG-2.log" (replacing the previous
// one) and the next line starts a new file.  A log that cannot be written (a
// link planted in the station is refused) is named once.
//
// Messages are formatted printf-style from UTF-8 format strings and written
// in code page 936.  Calls are serialised, so any thread may log.
#include <QString>
#include <cstdarg>
#include <cstdint>

#include "foundation/Constants.h"  // RunLogFileNames
// The current file is rotated once it is larger than this.
inline constexpr int64_t RunLogMaxSize = 20000000;
// Longest message kept in a line, in bytes of the written text.
inline constexpr int RunLogMaxMessage = 15999;

void RunLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The worker behind RunLog for an already started argument list.  A null or
// empty format writes nothing.
void FormatRunLogLine(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Logs a ready text (no formatting of its own).
void RunLogText(const QString& message);
