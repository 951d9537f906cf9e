/*
 * Keeps one host pointer it does not own; while that is null, the interface's defaults answer.
 */
#include "core/ISetupPageHost.h"

namespace {
ISetupPageHost*& Installed() {
  static ISetupPageHost* host = nullptr;
  return host;
}
}  // namespace

ISetupPageHost& SetupPageHost() {
  static ISetupPageHost defaults;
  ISetupPageHost* host = Installed();
  return host ? *host : defaults;
}

void SetSetupPageHost(ISetupPageHost* host) { Installed() = host; }
