// The clipboard as one text (UTF-8 here; the scripts' commands convert at their edge).
// Two drivers fill the same table: SDL's clipboard while a real display is up, and an
// in-process clipboard otherwise (headless runs, tests), so copy then paste works
// in every run.
#pragma once
#include <string>

struct ClipboardDriver {
    int (*setText)(const char* utf8);      // 0, or -1 when the clipboard refused it
    int (*getText)(std::string& utf8);     // 0 with the text, -1 when it holds no text
};

// Empties the clipboard and puts the text on it. 0 or -1.
int clipboardSetText(const std::string& utf8);
// 0 with the clipboard's text; -1 when it holds no text.
int clipboardGetText(std::string& utf8);

// The driver in use: chosen on first use (SDL when its video is up on a real display),
// or the one a test puts.
void clipboardUseDriver(const ClipboardDriver* driver);
extern const ClipboardDriver clipboardSdlDriver;
extern const ClipboardDriver clipboardMemoryDriver;
