// Menu sets built from groups of the script's menu tree.
#pragma once

struct MenuSet;
struct ObjectNode;

// Fills set from a group's children: hidden items are left out, an empty caption is
// a separator, a group with children gets a submenu. With popupRoot the set's root
// holds the one item "MENUSET" whose submenu has the items. -1 when the items need
// more menus than a set holds (the set is then cleared).
int buildMenuSet(MenuSet& set, const ObjectNode* group, bool popupRoot);
