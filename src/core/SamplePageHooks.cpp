#include "core/SamplePageHooks.h"

SamplePageHooks& SamplePageServices() {
  static SamplePageHooks hooks;
  return hooks;
}
