// Planted faults: the document manager uses the workstation model.
#include "foundation/Allowed.h"
#include "widgets/ModalDialogs.h"
#include "core/Allowed.h"
