// The menu sets and the popup request.
#include "present/menu_set.h"

MenuSet menuSets[menuSetCount];
PopupMenuRequest popupMenuRequest;

void clearMenuSet(MenuSet& set)
{
    set.menus.clear();
    // shrink_to_fit also gives back the vector's storage, so a cleared set holds no memory until a
    // menu is added.
    set.menus.shrink_to_fit();
}

int addMenu(MenuSet& set)
{
    // The check comes before emplace_back, so a set already holding menusPerSet (128) menus is
    // left unchanged and the caller gets -1.
    if (set.menus.size() >= size_t(menusPerSet))
        return -1;
    set.menus.emplace_back();
    return int(set.menus.size()) - 1;
}

void requestPopupMenu(int set, int32_t x, int32_t y, int menu)
{
    popupMenuRequest.pending = true;
    popupMenuRequest.set = set;
    popupMenuRequest.menu = menu;
    popupMenuRequest.x = x;
    popupMenuRequest.y = y;
}

void resetMenuSets()
{
    for (MenuSet& set : menuSets)
        clearMenuSet(set);
    popupMenuRequest = PopupMenuRequest{};
}
