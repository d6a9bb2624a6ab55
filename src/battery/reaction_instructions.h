// The instruction screen of the two reaction-time tests.
#pragma once

// White on black, every line centred at x = 320: the title, then the
// instruction lines that begin with `first_line`.
void draw_reaction_instructions(const char* title, const char* first_line);
