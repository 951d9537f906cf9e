/*
 * Keeps one program-wide hook set, built on first use with no routine installed.
 */
#include "core/SamplePageHooks.h"

SamplePageHooks& SamplePageServices() {
  static SamplePageHooks hooks;
  return hooks;
}

void NoteResultsChanged() {
  const SamplePageHooks& hooks = SamplePageServices();
  if (hooks.ResultsChanged) hooks.ResultsChanged();
}
