/*
 * Formats the text into a 1024-byte buffer, converts the caption and text from CP932 to UTF-8, and
 * shows a platform box with an OK button.
 */
#include "engine/message_box.h"

#include <string>

#include "platform/message_box.h"
#include "platform/textconv.h"

void showMessageBox(const char* caption, const char* format, std::initializer_list<FormatArg> args)
{
    char text[1024];
    formatText(text, sizeof text, format, args);
    // A null caption becomes an empty one.
    std::string captionUtf8 = caption ? sjisToUtf8Lossy(caption) : std::string();
    std::string textUtf8 = sjisToUtf8Lossy(text);
    showPlatformMessageBox(captionUtf8.c_str(), textUtf8.c_str(), MessageBoxButtons::ok, messageBoxFirst);
}
