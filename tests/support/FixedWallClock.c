// A wall clock that stands still, for tests that compare written files byte
// for byte: preloaded (LD_PRELOAD) into a test or into the program a test
// starts, with QELTO_FIXED_WALL_CLOCK=<seconds since 1970, UTC> set, every
// reading of the date and time (time, gettimeofday, clock_gettime of the
// real-time clocks) gives that moment.  Everything that stamps a file with
// the moment of writing (file headers, zip entry times, document creation
// dates, closing lines of exports, report dates) then writes the same bytes
// in every run, whichever library does the stamping.
//
// The monotonic clocks, on which every timer and wait runs, stay real.
// Without the variable every call passes through unchanged.
//
// Under AddressSanitizer the preloaded library comes before the sanitizer's
// runtime: the process needs ASAN_OPTIONS=verify_asan_link_order=0.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

typedef int (*ClockGettimeFunction)(clockid_t, struct timespec*);
typedef int (*GettimeofdayFunction)(struct timeval*, void*);
typedef time_t (*TimeFunction)(time_t*);

// The pinned moment; -1 when the variable is unset or not a number.
static long long FixedSeconds(void) {
  static long long seconds = -2;
  if (seconds == -2) {
    const char* text = getenv("QELTO_FIXED_WALL_CLOCK");
    char* end = NULL;
    long long value = text && *text ? strtoll(text, &end, 10) : -1;
    seconds = (text && *text && end && *end == '\0' && value >= 0) ? value : -1;
  }
  return seconds;
}

static int IsWallClock(clockid_t clock) {
  return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE || clock == CLOCK_TAI;
}

__attribute__((visibility("default"))) int clock_gettime(clockid_t clock, struct timespec* ts) {
  const long long fixed = FixedSeconds();
  if (fixed >= 0 && IsWallClock(clock)) {
    ts->tv_sec = (time_t)fixed;
    ts->tv_nsec = 0;
    return 0;
  }
  static ClockGettimeFunction next = NULL;
  if (!next) next = (ClockGettimeFunction)dlsym(RTLD_NEXT, "clock_gettime");
  return next(clock, ts);
}

__attribute__((visibility("default"))) int gettimeofday(struct timeval* tv, void* tz) {
  const long long fixed = FixedSeconds();
  if (fixed >= 0) {
    tv->tv_sec = (time_t)fixed;
    tv->tv_usec = 0;
    return 0;
  }
  static GettimeofdayFunction next = NULL;
  if (!next) next = (GettimeofdayFunction)dlsym(RTLD_NEXT, "gettimeofday");
  return next(tv, tz);
}

__attribute__((visibility("default"))) time_t time(time_t* out) {
  const long long fixed = FixedSeconds();
  if (fixed >= 0) {
    if (out) *out = (time_t)fixed;
    return (time_t)fixed;
  }
  static TimeFunction next = NULL;
  if (!next) next = (TimeFunction)dlsym(RTLD_NEXT, "time");
  return next(out);
}
