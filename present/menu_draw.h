// Drawing the open menus of a popup into a picture: a light frame per menu, the lit
// item in the selection colour, grey text for disabled items, a line for separators,
// check marks and submenu arrows. Text is drawn with the menu font; without a font
// the menus are drawn without text.
#pragma once
#include <cstdint>
#include <string>

#include "engine/pixel_buffer.h"
#include "present/menu_popup.h"

struct HostFont;

// The menu font (opened on first use; null when no font could be found, which is said
// once on stderr).
HostFont* menuFont();
void closeMenuFont();
// The width of a CP932 text in the menu font (0 without a font).
int32_t menuTextWidth(const std::string& sjisText);

// Draws every open level of state into picture.
void drawPopupMenus(PixelBuffer& picture, const PopupMenuState& state, HostFont* font);

// Draws window 0's menu bar (the root of set) across the top of picture, with the hot
// item lit.
struct MenuBarState;
void drawMenuBar(PixelBuffer& picture, const MenuSet& set, const MenuBarState& bar, HostFont* font);

// The smallest rectangle holding every open level (right and bottom exclusive).
struct MenuArea {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
MenuArea popupMenuArea(const PopupMenuState& state);
