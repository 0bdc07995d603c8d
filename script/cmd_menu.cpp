// cmdMenuItem, cmdMenuShow, cmdMenuDelete and cmdMenuQuery, and the records of the
// menu tree. Arguments are named by their ids in the command catalogue.
#include "script/cmd_menu.h"

#include <cstring>
#include <new>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/report.h"
#include "formats/sjis.h"
#include "script/arguments.h"
#include "script/command_catalogue_file.h"
#include "script/script_steps.h"
#include "script/variables.h"

namespace {
constexpr int slotMenuItem = 62, slotMenuShow = 63, slotMenuQuery = 65, slotMenuDelete = 64;
constexpr int messageNoOrderKey = 100240;
constexpr int messageNoCaption = 100260;
constexpr int messageOutOfMemory = 100010;

// Argument ids.
constexpr int argPath = 0;
constexpr int itemCaption = 1, itemOrder = 2, itemVisible = 3, itemEnabled = 4, itemChecked = 5, itemCommand = 6;
constexpr int showFlag = 1;
constexpr int queryResult = 0, queryPath = 1, queryCaption = 2, queryExists = 3, queryOrder = 4, queryVisible = 5,
              queryEnabled = 6, queryChecked = 7, queryCommand = 8;

bool has(int id) { return argPos[id] != 0; }
int64_t value(int id) { return argInt[argPos[id]]; }
const char* text(int id) { return has(id) && argText[argPos[id]] ? argText[argPos[id]] : ""; }

// Copies a caption into a record, cut to fit (never inside a double-byte character).
void setCaption(MenuRecord& r, const char* from) { sjisCopyCut(r.text, sizeof r.text, from); }

MenuRecord* newMenuRecord(const char* caption)
{
    auto* r = new (std::nothrow) MenuRecord;
    if (r)
        setCaption(*r, caption);
    return r;
}

void releaseMenuRecord(ObjectNode* node)
{
    delete static_cast<MenuRecord*>(node->record);
    node->record = nullptr;
}

// Frees the records of every node below node (not node's own).
void releaseRecordsBelow(ObjectNode* node)
{
    for (ObjectNode* child = node->firstChild; child; child = child->next) {
        releaseRecordsBelow(child);
        releaseMenuRecord(child);
    }
}

// The absolute path of argument 0: 0 leaf, 1 group, -1 after a report.
int commandPath(char* out, size_t cap) { return resolvePath(out, cap, text(argPath), menuGroupPath, false); }

ObjectNode* findMenuNode(const char* path, int kind) { return findNode(menuRoot, path, kind ? findGroup : findLeaf); }

// The result variable's value type (0 when it is not a user variable).
uint8_t resultType()
{
    const VariableRecord* var = findUserVariable(argVar[argPos[queryResult]]);
    return var ? var->valueType : 0;
}

// An integer or real variable takes the number (a string variable is a type error).
int storeNumber(int64_t v)
{
    int p = argPos[queryResult];
    return setNumberElement(argVar[p], argElement[p], v) == 0 ? 0 : -1;
}

// A caption goes only into a string variable; a number variable gets 0.
int storeText(const char* s)
{
    int p = argPos[queryResult];
    if (resultType() == 3)
        return setStringElement(argVar[p], argElement[p], s) == 0 ? 0 : -1;
    return storeNumber(0);
}

// Evaluates the command's arguments and finds the node its path names (null when
// there is none). The path's kind (1 a group), or -1 after a report.
int menuCommandTarget(int slot, char (&path)[objectPathCapacity], ObjectNode*& node)
{
    if (evaluateArguments(slot) != 0)
        return -1;
    int kind = commandPath(path, sizeof path);
    if (kind < 0)
        return -1;
    node = findMenuNode(path, kind);
    return kind;
}
}  // namespace

MenuShowRequest menuShowRequest;

MenuRecord* menuRecordOf(const ObjectNode* node) { return node ? static_cast<MenuRecord*>(node->record) : nullptr; }

int attachMenuRootRecords(ObjectNode* root, ObjectNode* m0)
{
    root->record = newMenuRecord("");
    m0->record = newMenuRecord("M0");
    if (!root->record || !m0->record) {
        reportPlain(messageOutOfMemory, 1);
        return -1;
    }
    std::strcpy(menuGroupPath, "M0");
    return 0;
}

// Shutdown: the records go; the nodes go with the root trees.
void destroyMenus()
{
    menuShowRequest.pending = false;
    if (!menuRoot)
        return;
    releaseRecordsBelow(menuRoot);
    releaseMenuRecord(menuRoot);
}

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
    if (has(itemOrder)) {
        uint8_t op = argOp[argPos[itemOrder]];
        key = applyOperator(op, node ? node->orderKey : 1, value(itemOrder));
        if (op >= 2 && op <= 4 && key <= 0)
            key = 1;
        if (node)
            setOrderKey(node, key);
    }
    if (!node) {
        if (!has(itemCaption)) {
            reportAt(messageNoCaption, 1, {commandName(slotMenuItem), path});
            return -1;
        }
        if (!has(itemOrder)) {
            reportAt(messageNoOrderKey, 1, {commandName(slotMenuItem)});
            return -1;
        }
        MenuRecord* r = newMenuRecord(text(itemCaption));
        if (!r) {
            reportAtPlain(messageOutOfMemory, 1);
            return -1;
        }
        node = createNode(menuRoot, path, kind ? objectGroup : objectLeaf, key);
        if (!node) {
            delete r;
            return -1;
        }
        node->record = r;
    } else if (has(itemCaption)) {
        if (MenuRecord* r = menuRecordOf(node))
            setCaption(*r, text(itemCaption));
    }
    MenuRecord* r = menuRecordOf(node);
    if (!r)
        return 0;
    if (has(itemVisible))
        r->visible = uint16_t(value(itemVisible));
    if (has(itemEnabled))
        r->enabled = uint16_t(value(itemEnabled));
    if (has(itemChecked))
        r->checked = uint16_t(value(itemChecked));
    if (has(itemCommand))
        r->commandId = value(itemCommand);
    return 0;
}

int cmdMenuShow()
{
    if (evaluateArguments(slotMenuShow) != 0)
        return -1;
    char path[objectPathCapacity];
    if (commandPath(path, sizeof path) < 0)
        return -1;
    ObjectNode* group = findNode(menuRoot, path, findAny);
    if (!group || !has(showFlag) || value(showFlag) != 1)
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
    int kind = resolvePath(path, sizeof path, text(queryPath), menuGroupPath, false);
    if (kind < 0)
        return -1;
    if (!has(queryResult))
        return 0;
    ObjectNode* node = findMenuNode(path, kind);
    const MenuRecord* r = menuRecordOf(node);
    if (!r)
        return resultType() == 3 ? storeText("") : storeNumber(0);
    if (has(queryExists))
        return storeNumber(1);
    if (has(queryVisible))
        return storeNumber(r->visible);
    if (has(queryEnabled))
        return storeNumber(r->enabled);
    if (has(queryOrder))
        return storeNumber(node->orderKey);
    if (has(queryChecked))
        return storeNumber(r->checked);
    if (has(queryCommand))
        return storeNumber(r->commandId);
    if (has(queryCaption))
        return storeText(r->text);
    return 0;
}
