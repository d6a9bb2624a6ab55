/*
 * Leaves scheduling as it is: raising does nothing, so both queries answer false.
 */
#include "priority.h"

void priority_raise() {}
bool priority_realtime_allowed() { return false; }
bool priority_realtime_on() { return false; }
