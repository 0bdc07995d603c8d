// Window 0 as a real window on the X server that xvfb-run started: the engine's
// records made afresh, the picture (and client) size and the caption set. The test
// then sets what else it needs and opens the window with openMainWindow.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/options.h"
#include "engine/report.h"
#include "platform/message_box.h"
#include "present/main_window.h"
#include "present/window_record.h"

inline void prepareX11MainWindow(int32_t width, int32_t height, const char* title)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    engineOptions = EngineOptions{};
    messageBoxSetHeadless(true);
    resetReports();
    makeWindowRecords();
    screenWidth = clientWidth = width;
    screenHeight = clientHeight = height;
    setWindowTitle(windowRecords[0], title);
}
