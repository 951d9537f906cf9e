#pragma once
#include <QString>
#include <termios.h>
