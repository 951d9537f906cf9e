// The math library links no Qt at all.
#include <vector>
#include <QString>
