// The movie and animation subsystem's steps in the start-up, the frame tick and at
// shutdown.
#pragma once

struct ObjectNode;
struct LayerRecord;

// Start-up, after the configuration: the frame-pack key (--frame-pack-key, else the
// title's movane.ini [format] frame-pack-key, else the default) and the YUV kernel.
// 0, or -1 after a message box for a malformed key.
int prepareMediaPlayers();
// The playing Theora movie, by engine time (start of the frame).
void advanceMovie();
// 0 loaded (GPU drawing is then selected), -1 absent.
int loadEmoteLibraries();
void checkEmoteRedraw();
// A video-window movie shows and composing is off for this frame.
bool videoWindowBlocksCompose();
void releaseEmotePlayers();
void releaseMoviePlayers();
// For the layers' release slot: a node gives up its record (see layerReleaseSlot).
void mediaLayerReleased(ObjectNode* node, LayerRecord& record, bool last);
