// The movie and frame-pack commands of the command table.
#pragma once

int cmdMoviePlay();       // slot 73: play a Theora movie into a layer
int cmdMovieStop();       // slot 74
int cmdMovieGet();        // slot 75: playing flag, sound position, height, volume, MPEG type
int cmdFramePack();       // slot 109: attach a frame pack to a layer, show a frame
int cmdFramePackFree();   // slot 110
int cmdFramePackGet();    // slot 111: frame count, values A, B, C
