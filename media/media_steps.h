// The movie and animation subsystem's steps in the frame tick and at shutdown.
#pragma once

// The playing Theora movie, by wall-clock time (start of the frame).
void advanceMovie();
// 0 loaded (GPU drawing is then selected), -1 absent.
int loadEmoteLibraries();
void checkEmoteRedraw();
// A video-window movie shows and composing is off for this frame.
bool videoWindowBlocksCompose();
void releaseEmotePlayers();
void releaseMoviePlayers();
