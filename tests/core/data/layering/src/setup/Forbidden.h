#pragma once
// A page may include its own folder and what its line lets it see.
#include "link/Forbidden.h"
#include "core/Allowed.h"
