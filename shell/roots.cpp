/*
 * Builds the layer, task, sound and menu root nodes, each with its start child. Layer, sound and
 * menu records come from their subsystems' attach calls, while task records come from
 * newTaskRecord here. deleteRootTrees frees the task records through releaseTaskNodeRecord and
 * nulls all four roots. systemTaskNode finds "SYSTEM" only between those two calls.
 */
#include "shell/roots.h"

#include <cstring>

#include "engine/object_tree.h"
#include "engine/report.h"
#include "engine/scheduler.h"
#include "graphics/graphics_steps.h"
#include "script/script_steps.h"
#include "sound/sound_steps.h"

namespace {
// The message number passed to reportPlain when a node or record cannot be allocated.
constexpr int messageOutOfMemory = 100010;
// Both start children of taskRoot carry key 100.
constexpr int64_t startGroupKey = 100;
constexpr int64_t systemTaskKey = 100;

ObjectNode* startChild(ObjectNode* parent, const char* name, uint8_t kind, int64_t key)
{
    // name must end with a NUL; an empty name gives a length of 0.
    return createChild(parent, name, std::strlen(name), kind, key);
}

// A task node's record; false after reporting that memory ran out.
bool giveTaskRecord(ObjectNode* node)
{
    node->record = newTaskRecord();
    if (!node->record)
        reportPlain(messageOutOfMemory, 1);
    return node->record != nullptr;
}
}  // namespace

int createRootTrees()
{
    layerRoot = createRootNode("");
    taskRoot = createRootNode("");
    soundRoot = createRootNode("");
    menuRoot = createRootNode("");
    // One report covers whichever of the four roots failed.
    if (!layerRoot || !taskRoot || !soundRoot || !menuRoot) {
        reportPlain(messageOutOfMemory, 1);
        return -1;
    }
    ObjectNode* w0 = startChild(layerRoot, "W0", objectGroup, 1);
    if (!w0 || attachLayerRootRecords(layerRoot, w0) != 0)
        return -1;

    // The task root gets its own record before its children.
    if (!giveTaskRecord(taskRoot))
        return -1;
    ObjectNode* group = startChild(taskRoot, "", objectGroup, startGroupKey);
    if (!group || !giveTaskRecord(group))
        return -1;
    ObjectNode* system = startChild(taskRoot, "SYSTEM", objectLeaf, systemTaskKey);
    if (!system || !giveTaskRecord(system))
        return -1;
    // The cast holds because the record came from newTaskRecord; only "SYSTEM" gets systemMark.
    static_cast<TaskRecord*>(system->record)->systemMark = 1;

    ObjectNode* s0 = startChild(soundRoot, "S0", objectGroup, 1);
    if (!s0 || attachSoundRootRecords(soundRoot, s0) != 0)
        return -1;
    ObjectNode* m0 = startChild(menuRoot, "M0", objectGroup, 0);
    if (!m0 || attachMenuRootRecords(menuRoot, m0) != 0)
        return -1;
    return 0;
}

void deleteRootTrees()
{
    // Only task records are ours to free; the other subsystems release theirs first.
    deleteGroup(taskRoot, releaseTaskNodeRecord);
    deleteGroup(layerRoot);
    deleteGroup(soundRoot);
    deleteGroup(menuRoot);
    // Nulled so that systemTaskNode returns null after deletion.
    taskRoot = layerRoot = soundRoot = menuRoot = nullptr;
}

// 6 is the length of "SYSTEM". findLeaf matches only the leaf, not a group of that name.
ObjectNode* systemTaskNode() { return taskRoot ? findChild(taskRoot, "SYSTEM", 6, findLeaf) : nullptr; }
