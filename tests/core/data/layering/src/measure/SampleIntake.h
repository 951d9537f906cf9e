#pragma once
// A widget-free file of the sample page (named so in the dependency table).
#include <QString>
