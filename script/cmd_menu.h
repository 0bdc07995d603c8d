// The menu tree and its commands. Menu items are nodes of the object tree below
// menuRoot; relative paths resolve against menuGroupPath ("M0" at start). A group with
// children is a submenu whose items are its children in ascending order key.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/object_tree.h"

struct ObjectNode;

constexpr size_t menuCaptionCapacity = 261;

struct MenuRecord {
    char text[menuCaptionCapacity] = {};  // CP932 caption; empty makes a separator
    uint16_t visible = 1;                 // 0 leaves the item out
    uint16_t enabled = 256;               // 0 shows it grey and disabled
    uint16_t checked = 0;                 // 1 shows a check mark
    int64_t commandId = 0;                // low 32 bits go with the command message
};

// The record of a menu node, or null.
MenuRecord* menuRecordOf(const ObjectNode* node);

int cmdMenuItem();    // slot 62: create or change an item
int cmdMenuShow();    // slot 63: show a group as a popup menu
int cmdMenuDelete();  // slot 64: delete an item, or a group with its items
int cmdMenuQuery();   // slot 65: read one value of an item into a variable

// A popup menu a script asked for (the show command), taken up at the end of the
// frame by the presentation, which builds it from the tree as it then stands.
struct MenuShowRequest {
    bool pending = false;
    char path[objectPathCapacity] = {};  // the group's path below the menu root
};
extern MenuShowRequest menuShowRequest;

// The group of a menu name (resolved against the default group path), or null.
const ObjectNode* findMenuGroup(const char* name);
