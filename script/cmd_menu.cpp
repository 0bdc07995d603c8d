// cmdMenuItem, cmdMenuShow, cmdMenuDelete and cmdMenuQuery, and the records of the
// menu tree. Arguments are named by their ids in the command catalogue.
#include "script/cmd_menu.h"

#include <cstring>
#include <new>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/report.h"
#include "formats/command_slots.h"
#include "formats/sjis.h"
#include "script/arguments.h"
#include "script/command_catalogue_file.h"
#include "script/script_steps.h"
#include "script/variables.h"

namespace {
// Message numbers handed to the report functions.
constexpr int messageNoOrderKey = 100240;
constexpr int messageNoCaption = 100260;
constexpr int messageOutOfMemory = 100010;

// The item, show and delete commands share the path argument.
constexpr int argPath = argOf(slotMenuItem, "path");
// Keeps commandPath usable after any of the three commands has evaluated its arguments.
static_assert(argOf(slotMenuShow, "path") == argPath && argOf(slotMenuDelete, "path") == argPath);
constexpr int itemCaption = argOf(slotMenuItem, "caption"), itemOrder = argOf(slotMenuItem, "order"),
              itemVisible = argOf(slotMenuItem, "visible"), itemEnabled = argOf(slotMenuItem, "enabled"),
              itemChecked = argOf(slotMenuItem, "checked"), itemCommand = argOf(slotMenuItem, "commandId");
// Only the value 1 requests a popup.
constexpr int showFlag = argOf(slotMenuShow, "show");
constexpr int queryResult = argOf(slotMenuQuery, "result"), queryPath = argOf(slotMenuQuery, "path"),
              queryCaption = argOf(slotMenuQuery, "caption"), queryExists = argOf(slotMenuQuery, "exists"),
              queryOrder = argOf(slotMenuQuery, "order"), queryVisible = argOf(slotMenuQuery, "visible"),
              queryEnabled = argOf(slotMenuQuery, "enabled"), queryChecked = argOf(slotMenuQuery, "checked"),
              queryCommand = argOf(slotMenuQuery, "commandId");

// Copies a caption into a record, cut to fit (never inside a double-byte character).
void setCaption(MenuRecord& r, const char* from) { sjisCopyCut(r.text, sizeof r.text, from); }

// Uses nothrow new, so allocation failure yields null for the caller to report. The other fields
// keep MenuRecord's defaults.
MenuRecord* newMenuRecord(const char* caption)
{
    auto* r = new (std::nothrow) MenuRecord;
    if (r)
        setCaption(*r, caption);
    return r;
}

// Nulling the record after delete makes a second release of the same node a no-op.
void releaseMenuRecord(ObjectNode* node)
{
    delete static_cast<MenuRecord*>(node->record);
    node->record = nullptr;
}

// Frees the records of every node below node (not node's own).
void releaseRecordsBelow(ObjectNode* node)
{
    // Depth first: each child's descendants lose their records before the child does. The nodes
    // themselves remain.
    for (ObjectNode* child = node->firstChild; child; child = child->next) {
        releaseRecordsBelow(child);
        releaseMenuRecord(child);
    }
}

// The absolute path of argument 0: 0 leaf, 1 group, -1 after a report.
int commandPath(char* out, size_t cap) { return resolvePath(out, cap, argText(argPath), menuGroupPath, false); }

// A nonzero kind searches for a group, zero for a leaf.
ObjectNode* findMenuNode(const char* path, int kind) { return findNode(menuRoot, path, kind ? findGroup : findLeaf); }

// Evaluates the command's arguments and finds the node its path names (null when
// there is none). The path's kind (1 a group), or -1 after a report.
int menuCommandTarget(int slot, char (&path)[objectPathCapacity], ObjectNode*& node)
{
    // Arguments are evaluated first because commandPath reads the path text from them.
    if (evaluateArguments(slot) != 0)
        return -1;
    int kind = commandPath(path, sizeof path);
    if (kind < 0)
        return -1;
    // The node is null when the path names nothing; cmdMenuItem then creates one, and
    // cmdMenuDelete does nothing.
    node = findMenuNode(path, kind);
    return kind;
}
}  // namespace

MenuShowRequest menuShowRequest;

MenuRecord* menuRecordOf(const ObjectNode* node) { return node ? static_cast<MenuRecord*>(node->record) : nullptr; }

// Both records are allocated before the check. On failure the report is made, -1 is returned, any
// record that was made stays attached, and menuGroupPath is not set.
int attachMenuRootRecords(ObjectNode* root, ObjectNode* m0)
{
    root->record = newMenuRecord("");
    m0->record = newMenuRecord("M0");
    if (!root->record || !m0->record) {
        reportPlain(messageOutOfMemory, 1);
        return -1;
    }
    // Relative menu paths resolve against this group from now on.
    std::strcpy(menuGroupPath, "M0");
    return 0;
}

// Shutdown: the records go; the nodes go with the root trees.
void destroyMenus()
{
    // Cleared even when there is no menu root, so no popup is taken up after shutdown.
    menuShowRequest.pending = false;
    if (!menuRoot)
        return;
    // The descendants' records go first, then the root's own. The nodes are left for the tree
    // teardown.
    releaseRecordsBelow(menuRoot);
    releaseMenuRecord(menuRoot);
}

// A null or empty name gives null without resolving.
const ObjectNode* findMenuGroup(const char* name)
{
    char path[objectPathCapacity];
    if (!name || !*name || resolvePath(path, sizeof path, name, menuGroupPath, false) < 0)
        return nullptr;
    return findNode(menuRoot, path, findGroup);
}

int cmdMenuItem()
{
    char path[objectPathCapacity];
    ObjectNode* node = nullptr;
    int kind = menuCommandTarget(slotMenuItem, path, node);
    if (kind < 0)
        return -1;
    int64_t key = 1;
    if (argGiven(itemOrder)) {
        uint8_t op = argOperator(itemOrder);
        // Combines the argument with the node's current key, or with 1 when the node does not
        // exist yet. For operators 2 to 4, a result of 0 or below becomes 1.
        key = argCombined(itemOrder, node ? node->orderKey : 1);
        if (op >= 2 && op <= 4 && key <= 0)
            key = 1;
        if (node)
            setOrderKey(node, key);
    }
    // A new node needs both a caption and an order. Both are checked before anything is allocated.
    if (!node) {
        if (!argGiven(itemCaption)) {
            reportAt(messageNoCaption, 1, {commandName(slotMenuItem), path});
            return -1;
        }
        if (!argGiven(itemOrder)) {
            reportAt(messageNoOrderKey, 1, {commandName(slotMenuItem)});
            return -1;
        }
        // The record is made before the node so that a failed allocation leaves no node without a
        // record. If createNode fails, the record is deleted.
        MenuRecord* r = newMenuRecord(argText(itemCaption));
        if (!r) {
            reportAtPlain(messageOutOfMemory, 1);
            return -1;
        }
        // The path's kind decides between group and leaf.
        node = createNode(menuRoot, path, kind ? objectGroup : objectLeaf, key);
        if (!node) {
            delete r;
            return -1;
        }
        node->record = r;
    } else if (argGiven(itemCaption)) {
        if (MenuRecord* r = menuRecordOf(node))
            setCaption(*r, argText(itemCaption));
    }
    // A node with no record takes none of the flags below.
    MenuRecord* r = menuRecordOf(node);
    if (!r)
        return 0;
    // The flags keep their low 16 bits.
    if (argGiven(itemVisible))
        r->visible = uint16_t(argInteger(itemVisible));
    if (argGiven(itemEnabled))
        r->enabled = uint16_t(argInteger(itemEnabled));
    if (argGiven(itemChecked))
        r->checked = uint16_t(argInteger(itemChecked));
    if (argGiven(itemCommand))
        r->commandId = argInteger(itemCommand);
    return 0;
}

int cmdMenuShow()
{
    if (evaluateArguments(slotMenuShow) != 0)
        return -1;
    char path[objectPathCapacity];
    if (commandPath(path, sizeof path) < 0)
        return -1;
    // findAny accepts a leaf as well as a group.
    ObjectNode* group = findNode(menuRoot, path, findAny);
    // Nothing becomes pending when the path is unknown or the show flag is absent or not 1.
    if (!group || !argGiven(showFlag) || argInteger(showFlag) != 1)
        return 0;
    // A later show in the same frame replaces an earlier one.
    std::memcpy(menuShowRequest.path, path, sizeof menuShowRequest.path);
    menuShowRequest.pending = true;
    return 0;
}

int cmdMenuDelete()
{
    char path[objectPathCapacity];
    ObjectNode* node = nullptr;
    if (menuCommandTarget(slotMenuDelete, path, node) < 0)
        return -1;
    // The root is the tree's own and stays.
    if (!node || node == menuRoot)
        return 0;
    // A group goes with all its descendants, deleteGroup releasing each record through the
    // callback. A leaf releases its record, then its node.
    if (node->kind == objectGroup)
        deleteGroup(node, releaseMenuRecord);
    else {
        releaseMenuRecord(node);
        deleteNode(node);
    }
    return 0;
}

int cmdMenuQuery()
{
    if (evaluateArguments(slotMenuQuery) != 0)
        return -1;
    char path[objectPathCapacity];
    // The query's path has its own id, so it is resolved here rather than through commandPath.
    int kind = resolvePath(path, sizeof path, argText(queryPath), menuGroupPath, false);
    if (kind < 0)
        return -1;
    // The path is resolved, and any fault reported, even when no result variable is given.
    if (!argGiven(queryResult))
        return 0;
    ObjectNode* node = findMenuNode(path, kind);
    const MenuRecord* r = menuRecordOf(node);
    // For an unknown item every selector, exists included, goes to storeTextOrZero with the empty
    // text.
    if (!r)
        return storeTextOrZero(queryResult, "");
    // The first selector given wins, in this order: exists, visible, enabled, order, checked,
    // command, caption.
    if (argGiven(queryExists))
        return storeResult(queryResult, 1);
    if (argGiven(queryVisible))
        return storeResult(queryResult, r->visible);
    if (argGiven(queryEnabled))
        return storeResult(queryResult, r->enabled);
    if (argGiven(queryOrder))
        return storeResult(queryResult, node->orderKey);
    if (argGiven(queryChecked))
        return storeResult(queryResult, r->checked);
    if (argGiven(queryCommand))
        return storeResult(queryResult, r->commandId);
    if (argGiven(queryCaption))
        return storeTextOrZero(queryResult, r->text);
    return 0;
}
