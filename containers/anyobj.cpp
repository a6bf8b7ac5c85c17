/*
 * Gives the base's virtual destructor its one definition, out of line.
 */
#include "containers/anyobj.h"

ANYOBJECT::~ANYOBJECT() = default;
