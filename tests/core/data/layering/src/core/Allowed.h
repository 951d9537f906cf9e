#pragma once
// Only what the core may include.
#include <QByteArray>
#include <cstdint>
#include "platform/Allowed.h"
