// The graphics subsystem's steps, in the order the shell calls them: the blend routines
// by processor features, then the fixed tables and the compositor's wiring, the layer
// root's records with the root trees, and the layer update of every frame.
#pragma once

struct ObjectNode;
struct GpuRendererSettings;

// Picks the blend primitives for this processor, within what the engine configuration
// allows (no SSE: no SSE2 or AVX2 kernels either; no SSE2: no SSE2 or AVX2 kernels).
void selectBlendRoutines(bool sseOption = true, bool sse2Option = true);
// The blend lookup tables, then the kernels over the chosen primitives, then the
// compositor's jobs in the worker pool, then the presenter's composer and the window
// commands' set resolver, then the font list and the font slots. After selectBlendRoutines.
void buildFixedGraphicsTables();
// Shutdown: the fonts' faces, the glyph cache and the font list.
void releaseTextResources();
// Records of the layer root and of layer set "W0" (a screen-sized layer shown by
// window object 0). 0, or -1 after a report.
int attachLayerRootRecords(ObjectNode* root, ObjectNode* w0);
// The optional picture libraries (WebP); 0 also when one is absent.
int loadPictureLibraries();
// Once per frame, after the task walk: the windows' views take the sets' state.
void updateLayerTree();
// Once per frame, after presenting: every layer set's change is cleared, so a set that
// no window shows does not gather changes frame after frame.
void clearLayerSetChanges();

// The GPU renderer: its choice and limits (the options and the engine configuration),
// whether its start is to be tried, the start (0 active; 1 it cannot draw: its boxes
// are shown and drawing stays on the CPU; -1 a hard failure), and its release.
void configureGpuRenderer(const GpuRendererSettings& settings);
bool gpuDrawingSelected();
int initGpuRenderer();
void releaseGpuRenderer();
