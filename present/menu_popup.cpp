// The popup menu's layout and its answers to the pointer and the keys.
#include "present/menu_popup.h"

#include <algorithm>

// Every size comes from MenuMetrics' default member values; layout, drawing and hit tests all read
// this one object.
const MenuMetrics menuMetrics{};

// Splits at the first tab into label and shortcut, dropping a single '&' and turning "&&" into
// '&'; e.g. "&Open\tCtrl+O" gives "Open" and "Ctrl+O". A CP932 lead byte (0x81–0x9F, 0xE0–0xFC) is
// copied with its trail byte, so a trail byte is never read as a tab or '&'. Later tabs are kept
// in the shortcut.
void splitMenuCaption(const std::string& caption, std::string& label, std::string& shortcut)
{
    label.clear();
    shortcut.clear();
    std::string* out = &label;
    for (size_t i = 0; i < caption.size(); ++i) {
        auto c = uint8_t(caption[i]);
        bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (lead && i + 1 < caption.size()) {
            out->append(caption, i, 2);
            ++i;
        } else if (c == '\t' && out == &label) {
            out = &shortcut;
        } else if (c == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out->push_back('&');
                ++i;
            }
        } else {
            out->push_back(char(c));
        }
    }
}

namespace {
const MenuMetrics& m = menuMetrics;

bool selectable(const MenuEntry& e) { return !e.separator && !e.disabled; }

// Width and height of a whole menu.
void measureMenu(const PopupMenuState& s, OpenMenu& open)
{
    // Height is both borders plus every entry's height; width is the widest label (plus the gap
    // and shortcut) with the border, check and arrow columns, at least minimumWidth. Without a
    // measuring function every label counts as 0 wide.
    const MenuList& list = popupMenuList(s, open);
    int32_t widest = 0, height = 2 * m.border;
    std::string label, shortcut;
    for (const MenuEntry& e : list.entries) {
        height += popupEntryHeight(e);
        if (e.separator || !s.measure)
            continue;
        splitMenuCaption(e.caption, label, shortcut);
        int32_t w = s.measure(label);
        if (!shortcut.empty())
            w += m.shortcutGap + s.measure(shortcut);
        widest = std::max(widest, w);
    }
    open.width = std::max(m.minimumWidth, 2 * m.border + m.checkColumn + widest + m.arrowColumn);
    open.height = height;
}

// Clamps so the size fits in the area; a size larger than the area gives 0. E.g. at 600, size 100,
// area 640 gives 540.
int32_t keepInside(int32_t at, int32_t size, int32_t area) { return std::max(0, std::min(at, area - size)); }

// The deepest open level holding the point, or -1.
int levelAt(const PopupMenuState& s, int32_t x, int32_t y)
{
    // Searched deepest first because a submenu may overlap its parent and is drawn over it.
    for (int l = s.depth - 1; l >= 0; --l) {
        const OpenMenu& o = s.levels[l];
        if (x >= o.x && x < o.x + o.width && y >= o.y && y < o.y + o.height)
            return l;
    }
    return -1;
}

// The entry of an open level under y, or -1 (the frame).
int entryAt(const PopupMenuState& s, const OpenMenu& o, int32_t y)
{
    const MenuList& list = popupMenuList(s, o);
    int32_t top = o.y + m.border;
    for (size_t i = 0; i < list.entries.size(); ++i) {
        int32_t h = popupEntryHeight(list.entries[i]);
        if (y >= top && y < top + h)
            return int(i);
        top += h;
    }
    return -1;
}

// Opens the submenu of the lit entry of level l (closing deeper levels first).
void openSubmenu(PopupMenuState& s, int l)
{
    // Deeper levels are closed first, even when no submenu opens after all.
    s.depth = l + 1;
    const OpenMenu& parent = s.levels[l];
    const MenuEntry& e = popupMenuList(s, parent).entries[size_t(parent.highlighted)];
    // A submenu index outside the set, or a depth that would reach menusPerSet, opens nothing;
    // callers tell by s.depth staying at l + 1.
    if (e.submenu < 0 || size_t(e.submenu) >= s.set->menus.size() || s.depth >= menusPerSet)
        return;
    OpenMenu& sub = s.levels[s.depth];
    sub = OpenMenu{};
    sub.menu = e.submenu;
    measureMenu(s, sub);
    // To the right of the parent, or to its left when there is no room.
    int32_t x = parent.x + parent.width - m.border;
    if (x + sub.width > s.areaWidth)
        x = parent.x - sub.width + m.border;
    sub.x = keepInside(x, sub.width, s.areaWidth);
    // The submenu's first entry lines up with the parent's lit entry.
    sub.y = keepInside(popupEntryTop(s, parent, parent.highlighted) - m.border, sub.height, s.areaHeight);
    ++s.depth;
}

void finish(PopupMenuState& s, const MenuEntry* chosen)
{
    // A null entry means the popup was cancelled: chosen is false and chosenId is 0.
    s.finished = true;
    s.chosen = chosen != nullptr;
    s.chosenId = chosen ? chosen->commandId : 0;
}

// The entry of the deepest level a key acts on.
void step(PopupMenuState& s, int direction)
{
    OpenMenu& o = s.levels[s.depth - 1];
    const auto& entries = popupMenuList(s, o).entries;
    int n = int(entries.size());
    int at = o.highlighted;
    for (int k = 0; k < n; ++k) {
        // Steps with wrap-around; with nothing lit, down starts at 0 and up at n-1. E.g. n = 4, at
        // 3, down gives 0. When nothing is selectable the highlight stays as it was, and an empty
        // menu is left untouched.
        at = at < 0 ? (direction > 0 ? 0 : n - 1) : (at + direction + n) % n;
        if (selectable(entries[size_t(at)])) {
            o.highlighted = at;
            return;
        }
    }
}

// Right or Enter on the lit entry of the deepest level.
void enter(PopupMenuState& s, bool mayChoose)
{
    // Right only opens submenus; Enter also chooses a plain item.
    int l = s.depth - 1;
    OpenMenu& o = s.levels[l];
    if (o.highlighted < 0)
        return;
    const MenuEntry& e = popupMenuList(s, o).entries[size_t(o.highlighted)];
    if (!selectable(e))
        return;
    if (e.submenu >= 0) {
        openSubmenu(s, l);
        // Only when the submenu really opened is its first selectable item lit.
        if (s.depth > l + 1)
            step(s, 1);
    } else if (mayChoose) {
        finish(s, &e);
    }
}

void pointerMove(PopupMenuState& s, int32_t x, int32_t y)
{
    int l = levelAt(s, x, y);
    // The pointer is off every menu.
    if (l < 0) {
        // Off every menu: the deepest one lights nothing (a lit parent of an open
        // submenu stays lit).
        s.levels[s.depth - 1].highlighted = -1;
        return;
    }
    OpenMenu& o = s.levels[l];
    int e = entryAt(s, o, y);
    const MenuEntry* entry = e >= 0 ? &popupMenuList(s, o).entries[size_t(e)] : nullptr;
    // Latches once the pointer has been over any non-separator entry; pointerUp uses it to accept
    // a release without a press inside the popup.
    if (entry && !entry->separator)
        s.overItem = true;
    // Leaves the open submenu and its lit entry alone while the pointer stays on its parent item.
    if (s.depth > l + 1 && o.highlighted == e)
        return;  // still on the item whose submenu is open
    s.depth = l + 1;
    // Separators, disabled items and the frame light nothing.
    o.highlighted = entry && selectable(*entry) ? e : -1;
    if (o.highlighted >= 0 && entry->submenu >= 0)
        openSubmenu(s, l);
}

void pointerUp(PopupMenuState& s, int32_t x, int32_t y)
{
    int l = levelAt(s, x, y);
    // Releases outside the menus are ignored, and so is any release before a press inside the
    // popup or a pass over an item.
    if (l < 0 || !(s.pressed || s.overItem))
        return;
    // Brought up to date first so the lit entry matches the release point.
    pointerMove(s, x, y);
    const OpenMenu& o = s.levels[l];
    if (o.highlighted < 0 || o.highlighted != entryAt(s, o, y))
        return;
    const MenuEntry& e = popupMenuList(s, o).entries[size_t(o.highlighted)];
    // Releasing on an item with a submenu leaves it open instead of choosing.
    if (e.submenu < 0)
        finish(s, &e);
}
}  // namespace

// No range check: open.menu must be a valid menu of the set, which popupOpen and openSubmenu check
// before storing it.
const MenuList& popupMenuList(const PopupMenuState& s, const OpenMenu& open) { return s.set->menus[size_t(open.menu)]; }

int32_t popupEntryHeight(const MenuEntry& e) { return e.separator ? m.separatorHeight : m.itemHeight; }

// Sums the heights of the entries above; an index past the end gives the bottom of the last entry.
int32_t popupEntryTop(const PopupMenuState& s, const OpenMenu& open, int entry)
{
    const MenuList& list = popupMenuList(s, open);
    int32_t top = open.y + m.border;
    for (int i = 0; i < entry && size_t(i) < list.entries.size(); ++i)
        top += popupEntryHeight(list.entries[size_t(i)]);
    return top;
}

int popupOpen(PopupMenuState& s, const MenuSet& set, int menu, int32_t x, int32_t y, int32_t areaWidth,
              int32_t areaHeight, MenuTextWidth measure)
{
    // Reset first, so a failed open leaves depth 0, which popupFeed ignores.
    s = PopupMenuState{};
    if (menu < 0 || size_t(menu) >= set.menus.size())
        return -1;
    s.set = &set;
    s.measure = measure;
    s.areaWidth = areaWidth;
    s.areaHeight = areaHeight;
    OpenMenu& top = s.levels[0];
    top.menu = menu;
    measureMenu(s, top);
    top.x = keepInside(x, top.width, areaWidth);
    top.y = keepInside(y, top.height, areaHeight);
    s.depth = 1;
    return 0;
}

void popupFeed(PopupMenuState& s, const MenuInput& in)
{
    // Input after the popup has finished, or before it has opened, is ignored.
    if (s.finished || s.depth < 1)
        return;
    switch (in.kind) {
    case MenuInputKind::pointerMove: pointerMove(s, in.x, in.y); break;
    case MenuInputKind::pointerDown:
        s.pressed = true;
        // A press outside every open level cancels; a press inside only records that a press
        // happened.
        if (levelAt(s, in.x, in.y) < 0)
            finish(s, nullptr);
        break;
    case MenuInputKind::pointerUp: pointerUp(s, in.x, in.y); break;
    case MenuInputKind::keyDown: step(s, 1); break;
    case MenuInputKind::keyUp: step(s, -1); break;
    case MenuInputKind::keyRight: enter(s, false); break;
    case MenuInputKind::keyEnter: enter(s, true); break;
    case MenuInputKind::keyLeft:
        // Left closes only submenus, never the top level; the parent's lit entry stays lit.
        if (s.depth > 1)
            --s.depth;
        break;
    // Escape cancels the whole popup, not just the deepest level.
    case MenuInputKind::keyEscape: finish(s, nullptr); break;
    }
}
