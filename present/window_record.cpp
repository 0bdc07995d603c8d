// The window records, the script values of the window procedure, dropped files.
#include "present/window_record.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/engine_state.h"
#include "formats/sjis.h"
#include "platform/hostfs.h"
#include "platform/textconv.h"
#include "platform/window.h"

WindowRecord windowRecords[windowCount];
// Each of the four windows starts absent (-1) until it is made.
int32_t windowExists[windowCount] = {-1, -1, -1, -1};
WindowScriptValues windowScriptValues;
std::atomic<int64_t> droppedFileReadable{0};

namespace {
std::vector<std::string> droppedFiles;  // under engineLock
std::vector<std::string> incomingDrop;  // window-procedure thread only
// True between a drop's begin and its end. droppedFilesAddSjis opens a drop itself when a name
// arrives without a begin.
bool dropOpen = false;
}  // namespace

// The rectangle is clipped first, and one wholly outside leaves the pending state untouched. For
// example, on a 100x50 picture, (-5,10,120,60) becomes (0,10,99,49). Because the empty rectangle's
// lows are huge and its highs negative, the first merge simply takes the new rectangle.
void pictureMarkChanged(ShownPicture& p, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, int64_t(p.width) - 1);
    bottom = std::min<int64_t>(bottom, int64_t(p.height) - 1);
    if (left > right || top > bottom)
        return;
    p.presentLeft = std::min(p.presentLeft, left);
    p.presentTop = std::min(p.presentTop, top);
    p.presentRight = std::max(p.presentRight, right);
    p.presentBottom = std::max(p.presentBottom, bottom);
    p.dirty = 1;
}

void pictureMarkWhole(ShownPicture& p) { pictureMarkChanged(p, 0, 0, int64_t(p.width) - 1, int64_t(p.height) - 1); }

void pictureClearChange(ShownPicture& p)
{
    // The flag is copied to changedBefore before it is cleared, so the next frame can still see
    // that this one changed.
    p.changedBefore = p.dirty;
    p.dirty = 0;
    p.presentLeft = p.presentTop = emptyRectLow;
    p.presentRight = p.presentBottom = emptyRectHigh;
}

bool pictureHasPresentRect(const ShownPicture& p) { return p.presentLeft <= p.presentRight && p.presentTop <= p.presentBottom; }

void resetWindowRecord(int n)
{
    if (n < 0 || n >= windowCount)
        return;
    WindowRecord& r = windowRecords[n];
    pixelBufferFree(r.screen);
    r = WindowRecord{};
    r.number = n;
    // The main window's picture size starts at 0, and sub windows start at 128 by 128.
    r.width = r.height = n == 0 ? 0 : 128;
    r.maximizeMode = n == 0 ? 1 : 0;
    windowExists[n] = -1;
}

void resetWindowRecords()
{
    for (int n = 0; n < windowCount; ++n)
        resetWindowRecord(n);
}

WindowRecord* windowRecordOfHost(uint32_t hostId)
{
    // Id 0 returns null at once, without scanning.
    if (hostId == 0)
        return nullptr;
    for (WindowRecord& r : windowRecords)
        if (r.window && hostWindowId(r.window) == hostId)
            return &r;
    return nullptr;
}

void setWindowTitle(WindowRecord& record, const char* sjis)
{
    sjisCopyCut(record.title, sizeof record.title, sjis);
}

void resetWindowScriptValues()
{
    windowScriptValues.lastMenuCommand = 0;
    windowScriptValues.lastKeyCode = 0;
    windowScriptValues.maximizeRequest = 0;
    windowScriptValues.minimizeRequest = 0;
    windowScriptValues.doubleClickRequest = 0;
    windowScriptValues.closeRequest = 0;
}

int droppedFileCount()
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    return int(droppedFiles.size());
}

std::string droppedFile(int index)
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    if (index < 0 || size_t(index) >= droppedFiles.size())
        return {};
    return droppedFiles[size_t(index)];
}

void clearDroppedFiles()
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    droppedFiles.clear();
    droppedFileReadable = 0;
}

void droppedFilesBegin()
{
    incomingDrop.clear();
    dropOpen = true;
}

void droppedFilesAdd(const char* hostPath)
{
    if (!hostPath || !*hostPath)
        return;
    std::string name;
    // A path with no CP932 form is skipped rather than added.
    if (utf8ToSjis(hostPath, name) != 0)
        return;
    droppedFilesAddSjis(std::move(name), hostIsDir(hostPath));
}

void droppedFilesAddSjis(std::string name, bool isFolder)
{
    if (name.empty())
        return;
    if (!dropOpen)
        droppedFilesBegin();  // a host that sends no begin: every name is a drop of its own
    // Names beyond droppedFileMaxCount in one drop are left out silently.
    if (incomingDrop.size() >= size_t(droppedFileMaxCount))
        return;
    bool endsWithSeparator = false;
    // Separators are turned into '\' byte by byte, stepping over each double-byte character's
    // second byte, since a CP932 trail byte can equal 0x5C. endsWithSeparator records whether the
    // last character was a separator.
    for (size_t i = 0; i < name.size(); ++i) {
        endsWithSeparator = false;
        if (sjisIsLeadByte(uint8_t(name[i])) && i + 1 < name.size()) {
            ++i;  // a second byte is never a separator
        } else if (name[i] == '/' || name[i] == '\\') {
            name[i] = '\\';
            endsWithSeparator = true;
        }
    }
    // A folder gains a trailing '\' only when it lacks one. The length limit is checked
    // afterwards, so the added byte counts toward it.
    if (isFolder && !endsWithSeparator)
        name += '\\';
    if (name.size() > size_t(droppedFileMaxLength))
        return;
    incomingDrop.push_back(std::move(name));
}

void droppedFilesEnd()
{
    if (!dropOpen)
        return;
    dropOpen = false;
    // Only the swap and the count run under the lock, so readers see either the previous drop
    // whole or the new one whole. The swapped-out old list is then emptied.
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    droppedFiles.swap(incomingDrop);
    incomingDrop.clear();
    droppedFileReadable = int64_t(droppedFiles.size());
}
