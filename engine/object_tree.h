// The named object tree: layers, tasks, sounds and menu items all live in trees of
// ObjectNode. A node has a name (one path component), a kind (group or leaf), a signed
// 64-bit order key and a pointer to the record of its kind.
//
// Invariants of a parent:
//  - its children form a doubly linked list in ascending order key; equal keys stay in
//    creation order (a new node goes before the first child with a greater key);
//  - every child is also in the parent's hash index: hash words sorted ascending, with
//    for each top byte b of the hash word the start and count of its entries (bucket
//    start[b + 1] == start[b] + count[b]);
//  - at most objectChildLimit children; the next creation is refused with a report.
// The hash word is the 31-bit name hash with bit 31 set for a group, so leaves and
// groups fall into different buckets.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int objectChildLimit = 4096;
constexpr int objectBucketCount = 257;  // one per top byte, plus the end mark
// Capacity for resolvePath's output: a script text (at most 4095 bytes) below a
// default group path of the same size always fits.
constexpr size_t objectPathCapacity = 8192;

enum ObjectKind : uint8_t { objectLeaf = 0, objectGroup = 1 };

// Sorted hash words and their nodes, with buckets by top byte. Grows by doubling up to
// objectChildLimit entries; allocated with a parent's first child.
struct ObjectHashIndex {
    int32_t capacity;
    uint32_t* words;
    struct ObjectNode** nodes;
    uint16_t bucketStart[objectBucketCount];
    uint16_t bucketCount[objectBucketCount];
};

struct ObjectNode {
    ObjectNode* firstChild;
    ObjectNode* lastChild;
    ObjectNode* prev;
    ObjectNode* next;
    ObjectNode* parent;
    char* name;             // own allocation, NUL-terminated
    int32_t nameLength;
    uint32_t hashWord;      // bits 0-30 name hash, bit 31 group
    ObjectHashIndex* index; // null until the first child
    int32_t indexCount;
    int32_t childCount;
    uint32_t listVersion;   // changes whenever the child list changes (the task walk's cache)
    int64_t orderKey;
    uint8_t kind;           // objectGroup or objectLeaf
    void* record;           // layer record, TaskRecord, sound record or menu record
};

// The four roots, made at start-up and never deleted.
extern ObjectNode* layerRoot;
extern ObjectNode* taskRoot;
extern ObjectNode* soundRoot;
extern ObjectNode* menuRoot;

// Default group paths that relative names resolve against ("W0", "", "S0", "M0" at
// start). Scripts read and partly write them through system variables.
extern char layerGroupPath[4096];
extern char taskGroupPath[4096];
extern char soundGroupPath[4096];
extern char menuGroupPath[4096];

// The hash word of a name of that kind.
uint32_t objectHashWord(const char* name, size_t len, uint8_t kind);

// Builds the absolute path of name against defaultPath into out (cap bytes).
// Returns 0 for a leaf path, 1 for a group path (name ended with '/', which is
// removed), -1 after a reported error: 100242 for a space when allowSpaces is false,
// 100230 (no such group can exist) when the path does not fit in cap bytes.
// ":/x" and ":x" are absolute; "." and ".." components fold; runs of '/' fold.
int resolvePath(char* out, size_t cap, const char* name, const char* defaultPath, bool allowSpaces);

// Finds the node at a '/'-separated path below start. Leading components are groups;
// the last one is looked up by mode: 0 leaves through the hash index, 1 groups, 2 any
// kind (both by scanning the child list). Null when absent; never reports.
enum FindMode : int { findLeaf = 0, findGroup = 1, findAny = 2 };
ObjectNode* findNode(ObjectNode* start, const char* path, int mode);
// One component (len bytes) directly below parent.
ObjectNode* findChild(ObjectNode* parent, const char* name, size_t len, int mode);

// Creates a node at path below parent; the leading components must name existing
// groups. Null after a reported error: 900020 without a path, 100230 for a missing
// group (argument: that component), 100010 out of memory or when the parent already
// has objectChildLimit children. The record pointer starts null.
ObjectNode* createNode(ObjectNode* parent, const char* path, uint8_t kind, int64_t orderKey);
// The same with the name as one component (may be empty); for roots' start children.
ObjectNode* createChild(ObjectNode* parent, const char* name, size_t len, uint8_t kind, int64_t orderKey);
// A parentless node (a root).
ObjectNode* createRootNode(const char* name);

// Moves the node to its place for the new key (after the siblings with equal keys).
void setOrderKey(ObjectNode* node, int64_t key);
// Exchanges the names (and name hashes) of two nodes, so that each path names the
// other node; with exchangePlaces the nodes also exchange parents and order keys.
// Both parents' hash indexes stay sorted. -1 (nothing changed) when a node has no
// parent or one is an ancestor of the other.
int swapNodeNames(ObjectNode* a, ObjectNode* b, bool exchangePlaces);
// Takes the node out of its parent's hash index and child list; it keeps its children.
void removeNode(ObjectNode* node);
// Removes the node and frees it with its name and index (not its record). A group's
// children must have been deleted first (deleteGroup does that).
void deleteNode(ObjectNode* node);
// Deletes every descendant of node, depth first, calling releaseRecord (when given) on
// each descendant's record first, then deletes node itself (its record is released too).
void deleteGroup(ObjectNode* node, void (*releaseRecord)(ObjectNode*) = nullptr);
// The child at 1-based position (walking from the first child), or null.
ObjectNode* childAt(const ObjectNode* parent, int position);

// Checks the invariants above for one parent (tests, debug checks); 0 when sound.
int objectIndexCheck(const ObjectNode* parent);
