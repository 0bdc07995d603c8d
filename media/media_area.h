// The media record shared by the movie into a layer and the movie in a video window:
// the area the last play command gave, the volume (0-256) and the media-playing flag
// that both players' queries report.
#pragma once
#include <cstdint>

struct MediaArea {
    int64_t x = 0, y = 0;
    int64_t width = 0, height = 0;
    int64_t volume = 256;
    uint8_t playing = 0;
};

extern MediaArea mediaArea;

void resetMediaArea();
