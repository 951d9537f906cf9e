#pragma once
// The run log moved to foundation, where every layer reaches it.
#include "foundation/RunLog.h"
