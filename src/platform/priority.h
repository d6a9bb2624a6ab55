// Real-time scheduling of the program, where the station allows it.
#pragma once

// Raises the program to real-time priority with its memory locked, when the
// station allows it; otherwise leaves it as it is.
void priority_raise();
// Whether the station would allow real-time priority.
bool priority_realtime_allowed();
// Whether the program now runs at real-time priority.
bool priority_realtime_on();
