#include "core/Status.h"

#include <memory>

void RestartStatus() {
  // A new object in the same place: the references of core/Globals.h refer
  // to it as they did to the old one.
  std::destroy_at(&CurrentStatus);
  std::construct_at(&CurrentStatus);
}
