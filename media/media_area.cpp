/*
 * Holds the one shared media record; resetting restores its defaults, volume 256.
 */
#include "media/media_area.h"

MediaArea mediaArea;

void resetMediaArea() { mediaArea = MediaArea{}; }
