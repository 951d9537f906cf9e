/*
 * Defines Session's out-of-line members, the folder lookup being a plain forward.
 */
#include "core/Session.h"

#include "foundation/Constants.h"

Session::Session() = default;

Session::~Session() = default;

// Without the leading :: this would call itself endlessly.
QString Session::ProgramFolder() { return ::ProgramFolder(); }
