// export.txt: the results of a visit as comma-separated text, one block of
// 13 lines (CR LF) appended per export (the block: lab/export_block.h).
#pragma once

#include "lab/export_block.h"

// Appends the block of current_person to export.txt, created when missing.
// A DOS end-of-file mark (byte 26) in the last 128 bytes of the file is cut
// away first, together with everything after it. The block is flushed to
// the disk; when any step fails, export.txt is put back as it was before
// the run-time error report.
void export_results();
