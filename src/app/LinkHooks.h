#pragma once
// The instrument link's part of the global start-up and shutdown: the link
// object, the receive thread and their teardown.
#include "core/GlobalsLifecycle.h"

GlobalsLinkHooks MakeLinkHooks();
