/*
 * Holds one program-wide set of hooks, created empty on first call.
 */
#include "core/SpeciationServices.h"

SpeciationHooks& SpeciationServices() {
  static SpeciationHooks hooks;
  return hooks;
}
