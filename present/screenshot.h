// Screenshots asked for on the command line (--screenshot N:FILE.png): window 0's
// screen image, as presented, written once the frame counter reaches N. A frame that
// is skipped takes its screenshot at the next presented frame; shutdown writes the
// ones still due.
#pragma once

// Writes every screenshot whose frame has been reached and that is not written yet.
void writeDueScreenshots();
// Forgets which screenshots were written (tests; a new run).
void resetScreenshots();
