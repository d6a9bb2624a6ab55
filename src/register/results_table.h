// The results of current_person as a full-screen table, with Export and Back.
#pragma once

#include "lab/result_cells.h"  // the cells it shows

// Shows the table until Back is clicked; each click of Export appends the
// results to export.txt. Ends with the main menu drawn and the pointer shown.
void results_table();
