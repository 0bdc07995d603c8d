// The tray icon's state.
#include "present/tray_icon.h"

#include <cstring>

#include "engine/message_box.h"
#include "engine/pixel_buffer.h"
#include "formats/command_slots.h"
#include "formats/sjis.h"
#include "present/window_thread.h"

TrayIconState trayIcon;

namespace {

constexpr int argShow = argOf(slotTrayIcon, "show"), argToolTip = argOf(slotTrayIcon, "tip"),
              argLayer = argOf(slotTrayIcon, "icon"), argMenu = argOf(slotTrayIcon, "menu");

// The icon's picture from a layer: a 16 x 16 picture is taken (alpha forced to 255);
// any other size shows the size box and leaves the application icon.
void takeIconPicture(const PixelBuffer* p)
{
    if (!p || !p->bytes || p->width != trayIconSize || p->height != trayIconSize) {
        showMessageBox(nullptr, "ICON ERR.\r\nレイヤサイズが %dx%d ではありません。", {trayIconSize, trayIconSize});
        trayIcon.applicationIcon = 1;
        return;
    }
    for (int y = 0; y < trayIconSize; ++y)
        for (int x = 0; x < trayIconSize; ++x)
            trayIcon.pixels[y * trayIconSize + x] = p->row(y)[x] | 0xFF000000u;
    trayIcon.applicationIcon = 0;
}

int runTrayIconCommand(const WindowCommandArgs& a)
{
    if (!a.has(argShow) || a.integer[argShow] != 1) {
        removeTrayIcon();
        return 0;
    }
    const PixelBuffer* layer = nullptr;
    if (a.has(argLayer)) {
        layer = layerPictureResolver ? layerPictureResolver(a.text[argLayer] ? a.text[argLayer] : "") : nullptr;
        if (!layer)
            return 0;  // a layer that is not there: nothing changes
    }
    if (a.has(argToolTip))
        sjisCopyCut(trayIcon.toolTip, sizeof trayIcon.toolTip, a.text[argToolTip]);
    if (layer)
        takeIconPicture(layer);
    if (a.has(argMenu))
        sjisCopyCut(trayIcon.menuName, sizeof trayIcon.menuName, a.text[argMenu]);
    trayIcon.added = 1;
    return 0;
}

}  // namespace

int trayIconCommand(const WindowCommandArgs& a)
{
    auto work = [&] { return runTrayIconCommand(a); };
    return onWindowThread(work, 1);
}

void removeTrayIcon() { trayIcon = TrayIconState{}; }
