// Menu sets from groups of the menu tree. Each group with children takes the next free
// menu of the set, so nesting is bounded by the set's size, not by the tree's depth.
#include "present/menu_build.h"

#include "engine/object_tree.h"
#include "present/menu_set.h"
#include "script/cmd_menu.h"

namespace {
// Fills menu index of set from group's children. -1 when the set is full.
int fillMenu(MenuSet& set, int index, const ObjectNode* group)
{
    for (const ObjectNode* child = group->firstChild; child; child = child->next) {
        const MenuRecord* r = menuRecordOf(child);
        if (!r || r->visible == 0)
            continue;
        MenuEntry entry;
        entry.caption = r->text;
        entry.separator = r->text[0] == 0;
        entry.disabled = r->enabled == 0;
        entry.checked = r->checked == 1;
        entry.commandId = int32_t(r->commandId);
        if (!entry.separator && child->kind == objectGroup && child->firstChild) {
            int sub = addMenu(set);
            if (sub < 0 || fillMenu(set, sub, child) != 0)
                return -1;
            entry.submenu = int16_t(sub);
        }
        set.menus[size_t(index)].entries.push_back(entry);
    }
    return 0;
}
}  // namespace

int buildMenuSet(MenuSet& set, const ObjectNode* group, bool popupRoot)
{
    clearMenuSet(set);
    int root = addMenu(set);
    int items = root;
    if (popupRoot) {
        items = addMenu(set);
        MenuEntry top;
        top.caption = "MENUSET";
        top.submenu = int16_t(items);
        set.menus[size_t(root)].entries.push_back(top);
    }
    if (fillMenu(set, items, group) != 0) {
        clearMenuSet(set);
        return -1;
    }
    return 0;
}
