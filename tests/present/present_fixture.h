// A headless engine with its main window: the virtual monitor, window 0 at a given
// picture size, and a picture the test owns as window 0's shown layer set.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "engine/engine_state.h"
#include "engine/options.h"
#include "engine/report.h"
#include "platform/event_pump.h"
#include "platform/message_box.h"
#include "platform/video.h"
#include "platform/window_events.h"
#include "present/display_geometry.h"
#include "present/main_window.h"
#include "present/present_settings.h"
#include "present/presenter.h"
#include "present/window_record.h"

// A picture whose pixel (x, y) is 0xFF000000 | x << 16 | y << 8 | (x ^ y) & 0xFF.
inline void fillPattern(PixelBuffer& p)
{
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            p.row(y)[x] = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
}

class HeadlessWindows : public ::testing::Test {
protected:
    PixelBuffer picture;
    ShownPicture set;

    // Opens window 0 with a picture of w x h (client the same size) and shows `picture`.
    void open(int32_t w, int32_t h)
    {
        engineOptions = EngineOptions{};
        engineOptions.headless = true;
        messageBoxSetHeadless(true);
        resetReports();
        resetPresentSettings();
        stopFlag.store(0);
        eventPumpReset();
        makeWindowRecords();
        screenWidth = w;
        screenHeight = h;
        clientWidth = w;
        clientHeight = h;
        ASSERT_EQ(openMainWindow(), 0);
        ASSERT_EQ(pixelBufferAllocate(picture, w, h), 0);
        fillPattern(picture);
        set = ShownPicture{};
        set.width = w;
        set.height = h;
        set.pixels = &picture;
        set.shown = 1;
        windowRecords[0].shownLayerSet = &set;
        windowRecords[0].boundLayer = &set;
        pictureMarkWhole(set);
        showMainWindowAtFirstFrame();
        pump();
    }

    // Handles the events the windows posted.
    static void pump() { hostDispatchWindowEvents(); }

    // One frame's drawing steps.
    void frame()
    {
        composeAllWindows();
        presentAllWindows();
        finishPresentedFrame();
    }

    void TearDown() override
    {
        shutdownWindows();
        pixelBufferFree(picture);
        videoResetVirtualDisplay();
        engineOptions = EngineOptions{};
        stopFlag.store(0);
        eventPumpReset();
    }
};
