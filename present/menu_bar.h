// The menu bar of window 0, drawn by the engine across the top of its picture. It is
// shown only while the pointer is within the bar's height of the top (as the system's
// full-screen menu strip is), so it does not cover the picture otherwise. Its items
// are the root of menu set 0, built from the menu group that the window command names;
// pressing an item with a submenu opens that submenu as a popup below it, pressing a
// plain item sends its command.
#pragma once
#include <cstdint>

#include "present/menu_popup.h"

struct MenuBarState {
    bool shown = false;
    int hot = -1;              // the item under the pointer, or -1
    bool buttonWasDown = false;
};
extern MenuBarState menuBarState;

struct MenuBarAction {
    enum Kind : uint8_t { none, openMenu, command } kind = none;
    int menu = -1;             // openMenu: the submenu to pop up
    int32_t x = 0, y = 0;      // openMenu: where
    int32_t commandId = 0;     // command
};

int32_t menuBarHeight();
constexpr int32_t menuBarPadding = 8;  // left and right of an item's caption
// The left and right (exclusive) of bar item i.
void menuBarItemSpan(const MenuSet& set, int item, MenuTextWidth measure, int32_t& left, int32_t& right);

// One frame of the bar: whether it shows, the lit item, and what a new press does.
// pointerKnown is false when the pointer is not over the window.
MenuBarAction menuBarStep(MenuBarState& state, const MenuSet& set, bool pointerKnown, int32_t x, int32_t y,
                          bool buttonDown, int32_t pictureWidth, MenuTextWidth measure);

// Builds set 0 from the named group for window 0's bar; an empty name removes the bar.
// A name that names no group is error 101250 (fatal), -1; so is a menu too deeply
// nested for a set.
int attachWindowMenu(const char* name);

// The frame tick's menu-strip step (updateMenuStrip) draws the bar when it shows; the
// popup step puts the picture under it back.
void restoreMenuBarArea();
// Forgets the bar's saved picture rows (the bar is gone; shutdown).
void releaseMenuBar();
