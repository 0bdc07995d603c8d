// Without movie players or the E-mote libraries there is nothing to advance or release;
// the libraries count as absent, which switches E-mote off as on a system without them.
#include "media/media_steps.h"

void advanceMovie() {}
int loadEmoteLibraries() { return -1; }
void checkEmoteRedraw() {}
bool videoWindowBlocksCompose() { return false; }
void releaseEmotePlayers() {}
void releaseMoviePlayers() {}
