/*
 * Construction and destruction add nothing to what the members do themselves.
 */
#include "core/Method.h"

Method::Method() = default;

Method::~Method() = default;
