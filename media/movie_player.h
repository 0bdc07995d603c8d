// The movie played into a layer (one at a time): its bytes, the picture and sound
// decoders, the frame buffer the pictures are decoded into, the target layer and the
// movie clock. Pictures advance at 30 a second of engine time, whatever the file says.
#pragma once
#include <cstdint>

struct ObjectNode;

constexpr int movieFramesPerSecond = 30;

// Starts a movie from bytes (the player takes them and frees them with free()), into
// target: frame buffer 1 x 1, load, start time now, frame 0 shown, playing. A movie
// already playing ends first. 0 playing; -1 when nothing plays (reported already).
int movieStart(uint8_t* bytes, uint32_t size, ObjectNode* target);
// Ends the movie: decoders, frame buffer, bytes and sound stream are released, the
// target keeps its picture, the playing flag clears. Harmless when idle.
void movieEnd();
// The frame step: ends the movie at its total, or shows the picture for now.
void movieAdvance();
bool moviePlaying();
// Frames of the sound track played so far; 0 when idle.
int64_t movieCurrentSample();
// A layer node goes away: a movie drawing into it plays on without a target.
void movieForgetLayer(ObjectNode* node);
// The frame buffer's size (OGV_SX, OGV_SY).
int32_t movieFrameWidth();
int32_t movieFrameHeight();
