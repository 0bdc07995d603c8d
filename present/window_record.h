// The engine's four windows. Window 0 is the main window, made at start-up; windows
// 1-3 are made by the window command. windowExists[n] is 1 while window n exists and
// -1 otherwise. Each record names the picture the window shows and keeps, for the
// presenter, the window's screen image: the client area as last presented.
//
// Also here: the values the window procedure leaves for the scripts (each set by the
// procedure and cleared by the scripts) and the list of dropped files.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/pixel_buffer.h"
#include "platform/video.h"

struct HostWindow;

constexpr int windowCount = 4;

// An empty change rectangle: left and top above, right and bottom below any pixel.
constexpr int64_t emptyRectLow = 999999999;
constexpr int64_t emptyRectHigh = -999999999;

// The picture a window shows: a composed layer set. Its fields carry the layer
// record's names (shown, x, y, width, height, visible, pixels and the present
// rectangle), so the layer tree's record can take its place.
struct ShownPicture {
    uint8_t shown = 0;         // a window shows it
    uint8_t visible = 1;
    int64_t x = 0, y = 0;      // the set's own position: the picture is put there in the client area
    int32_t width = 0, height = 0;
    PixelBuffer* pixels = nullptr;
    // Inclusive rectangle changed since the picture was last put on the screen.
    int64_t presentLeft = emptyRectLow, presentTop = emptyRectLow;
    int64_t presentRight = emptyRectHigh, presentBottom = emptyRectHigh;
    uint8_t dirty = 0;          // a change is pending (to compose, then to present)
    uint8_t changedBefore = 0;  // the change flag of the previous frame
};

// Merges an inclusive rectangle into the present rectangle (clipped to the picture)
// and marks the change pending.
void pictureMarkChanged(ShownPicture& picture, int64_t left, int64_t top, int64_t right, int64_t bottom);
void pictureMarkWhole(ShownPicture& picture);
// After presenting: the change flag moves to changedBefore, the rectangle empties.
void pictureClearChange(ShownPicture& picture);
bool pictureHasPresentRect(const ShownPicture& picture);

constexpr int windowTitleCapacity = 4096;  // a script text and its terminator
constexpr int windowMenuNameCapacity = 261;

enum CloseMode : int8_t {
    closeReportOnly = 0,   // the close box only sets the close request
    closeAskThenQuit = 1,  // ask for confirmation, then quit
    closeQuit = 2,         // quit at once
    closeThisWindow = 3,   // close only this window (sub windows)
};

struct WindowRecord {
    int32_t number = 0;
    int32_t x = 0, y = 0;              // requested screen position of a sub window
    int32_t width = 0, height = 0;     // the picture size
    int32_t alpha = 256;               // stored for the scripts only
    int8_t visible = 1;
    int8_t closeMode = closeAskThenQuit;
    int8_t maximizeMode = 0;
    int8_t minimizeMode = 1;
    char title[windowTitleCapacity] = {};  // CP932
    ShownPicture* shownLayerSet = nullptr;
    ShownPicture* boundLayer = nullptr;    // the picture record the presenter redraws from
    char menuName[windowMenuNameCapacity] = {};
    int32_t dirtyLeft = 0, dirtyTop = 0, dirtyRight = 0, dirtyBottom = 0;
    HostWindow* window = nullptr;
    int8_t active = 0;
    int32_t mouseX = 0, mouseY = 0;

    // Presentation.
    uint8_t needsClear = 0;  // painted black once when it stops showing a picture
    uint8_t composed = 0;
    PixelBuffer screen;      // the client area as presented (display size for window 0)
    HostRect pendingUpload;  // part of screen not yet on the host window (w == 0: none)
};

extern WindowRecord windowRecords[windowCount];
extern int32_t windowExists[windowCount];

// Resets record n to its initial values (frees its screen image; the host window must
// be gone). Window 0 starts with maximizeMode 1, the others with 0.
void resetWindowRecord(int n);
// Resets all four (start-up, tests).
void resetWindowRecords();
// The record of a host window id, or null.
WindowRecord* windowRecordOfHost(uint32_t hostId);
// Copies a CP932 caption into a record (cut to fit, never inside a double-byte character).
void setWindowTitle(WindowRecord& record, const char* sjisTitle);

// Values the window procedure leaves for the scripts.
struct WindowScriptValues {
    std::atomic<int32_t> lastMenuCommand{0};
    std::atomic<int32_t> lastKeyCode{0};
    std::atomic<int32_t> maximizeRequest{0};     // window number + 1
    std::atomic<int32_t> minimizeRequest{0};     // window number + 1
    std::atomic<int32_t> doubleClickRequest{0};  // window number + 1
    std::atomic<int32_t> closeRequest{0};
};
extern WindowScriptValues windowScriptValues;
void resetWindowScriptValues();

// Dropped files: replaced as a whole by each drop; guarded by engineLock. At most
// 65,536 names of at most 519 bytes (CP932, '\' between components); a folder's name
// ends in '\'. Names too long or without a CP932 form are left out.
constexpr int droppedFileMaxCount = 65536;
constexpr int droppedFileMaxLength = 519;
int droppedFileCount();
// How many names the scripts may read: the size of the last drop, until a script
// sets another count.
extern std::atomic<int64_t> droppedFileReadable;
// The i-th name, or "" past the end.
std::string droppedFile(int index);
void clearDroppedFiles();
// Window-procedure side: a drop begins, a host path (UTF-8) arrives, the drop ends.
void droppedFilesBegin();
void droppedFilesAdd(const char* hostPathUtf8);
// The same for a name already in CP932 whose kind the caller knows (a folder
// listing): no second conversion and no file-system query per name.
void droppedFilesAddSjis(std::string sjisPath, bool isFolder);
void droppedFilesEnd();
