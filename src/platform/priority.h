// Real-time scheduling of the program, where the station allows it.
#pragma once

// Raises the program to real-time priority with its memory locked, when the
// station allows it and PPTB_REALTIME=off does not ask for normal priority;
// otherwise leaves it as it is.
void priority_raise();
// Whether the station would allow real-time priority.
bool priority_realtime_allowed();
// Whether the program now runs at real-time priority.
bool priority_realtime_on();
// Whether PPTB_REALTIME=off asks for normal priority on this station.
bool priority_realtime_turned_off();
// Whether the station would let the program lock its memory (no limit on
// locked memory, or CAP_IPC_LOCK).
bool priority_memory_lockable();
// Whether the program's memory is locked (priority_raise locked it).
bool priority_memory_locked();
