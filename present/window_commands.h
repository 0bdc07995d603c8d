// The bodies of the window commands of the command table: window (slot 105),
// windowHide (106), windowGet (107) and frameRate (28) (the tray icon's, slot 100,
// is in present/tray_icon.h). From any thread: window work runs on the main thread. The handlers read their
// named arguments from the argument block into a WindowCommandArgs (argument id k
// at index k) and call these; a body returns the handler's result (0 to go on,
// nonzero after a report or to yield).
#pragma once
#include <cstdint>
#include <string>

struct PixelBuffer;
struct ShownPicture;

constexpr int windowCommandArgCapacity = 32;

struct WindowCommandArgs {
    uint32_t given = 0;  // bit k: argument k was written
    int64_t integer[windowCommandArgCapacity] = {};
    const char* text[windowCommandArgCapacity] = {};  // CP932

    bool has(int k) const { return k >= 0 && k < windowCommandArgCapacity && ((given >> k) & 1u) != 0; }
    WindowCommandArgs& set(int k, int64_t value)
    {
        given |= 1u << k;
        integer[k] = value;
        return *this;
    }
    WindowCommandArgs& setText(int k, const char* value)
    {
        given |= 1u << k;
        text[k] = value;
        return *this;
    }
};

// Finds the layer set a window is to show (the layer tree's lookup). Null: not
// found. Until the layer tree provides one, no name is found.
using LayerSetResolver = ShownPicture* (*)(const char* name);
extern LayerSetResolver layerSetResolver;
// Finds the picture of any layer, plain or set (the shape and the tray icon are cut
// from one). Null: not found, or no picture. Filled by the layer tree.
using LayerPictureResolver = const PixelBuffer* (*)(const char* name);
extern LayerPictureResolver layerPictureResolver;

// The main window's drag layer set by the window command: a press on a pixel of its
// picture that is not black moves the window as its caption would.
extern char mainDragLayerName[261];
// Whether the main window's client point (x, y) lies on such a pixel (the point is
// mapped through the scaling and the picture offset to the picture).
bool mainDragLayerHit(int32_t x, int32_t y);

int windowSetCommand(const WindowCommandArgs& args);
int windowHideCommand(const WindowCommandArgs& args);

enum class ResultKind { integer, real, text };
struct WindowQueryResult {
    bool written = false;  // false: the selector writes nothing
    int64_t integer = 0;
    double real = 0;
    std::string text;      // CP932
};
// Computes what the result variable (of the given kind) receives. 0, or -1 after
// reporting 101140 for a variable of the wrong type.
int windowGetCommand(const WindowCommandArgs& args, ResultKind kind, WindowQueryResult& result);

int frameRateCommand(const WindowCommandArgs& args);
