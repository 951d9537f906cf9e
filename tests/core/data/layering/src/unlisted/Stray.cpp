// A folder without a line in the dependency table.
#include <QString>
