#include "engine/error_dialog.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/host_libraries.h"
#include "platform/message_box.h"
#include "platform/textconv.h"

namespace {
std::atomic<bool> dialogShown{false};
std::string dialogTitle = "MOVANE Debug Info.";

// Every library this build links, with its licence. Kept in step with the link lines
// of the CMake files: a subsystem that adds a library adds its line here (the
// platform layer's optional ones come from hostLibraryNotice).
constexpr const char* noticeText =
    "本ソフトウェアは以下のライブラリを使用しています。\n"
    "This software uses the following libraries.\n\n"
    "SDL2 - zlib License, Copyright (C) 1997-2023 Sam Lantinga\n"
    "zlib - zlib License, Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler\n"
    "libpng - PNG Reference Library License version 2, Copyright (c) 1995-2022 The PNG Reference Library Authors\n"
    "libjpeg-turbo - IJG License and BSD-style License, this software is based in part on the work of the Independent JPEG Group\n"
    "libwebp - BSD License, Copyright (c) 2010, Google Inc.\n"
    "Snappy - BSD License, Copyright 2011 Google Inc.\n"
    "FreeType - FreeType License (FTL), Portions of this software are copyright (C) 2022 The FreeType Project (www.freetype.org). All rights reserved.\n"
    "Fontconfig - MIT License, Copyright (C) 2000-2007 Keith Packard and others\n";
}  // namespace

ErrorDialogPresenter errorDialogPresenter = nullptr;

const char* libraryNotice()
{
    // The platform layer's own libraries depend on how it was built (Xlib on X11).
    static const std::string notice = std::string(noticeText) + hostLibraryNotice();
    return notice.c_str();
}

void setErrorDialogTitle(const char* title) { dialogTitle = title ? title : ""; }

void resetErrorDialog()
{
    dialogShown.store(false);
    dialogTitle = "MOVANE Debug Info.";
}

int showErrorDialog(int number, const char* text)
{
    if (dialogShown.exchange(true))
        return errorDialogQuit;
    if (errorDialogPresenter)
        return errorDialogPresenter(number, dialogTitle.c_str(), text ? text : "");
    std::string caption = sjisToUtf8Lossy(dialogTitle);
    std::string body = sjisToUtf8Lossy(text ? text : "");
    if (messageBoxIsHeadless()) {
        std::fprintf(stderr, "movane: message %06d: %s\n", number, body.c_str());
        std::fflush(stderr);
        return errorDialogQuit;
    }
    showPlatformMessageBox(caption.c_str(), body.c_str(), MessageBoxButtons::quit, messageBoxFirst);
    return errorDialogQuit;
}
