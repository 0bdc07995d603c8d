// The named object tree: nodes, their key-ordered child lists and hash indexes, path
// resolution and the four roots. Invariants are stated in object_tree.h.
#include "engine/object_tree.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/report.h"
#include "formats/hash.h"
#include "formats/sjis.h"

// The four roots start null.
ObjectNode* layerRoot = nullptr;
ObjectNode* taskRoot = nullptr;
ObjectNode* soundRoot = nullptr;
ObjectNode* menuRoot = nullptr;

// Default group paths, each NUL-terminated in a 4096-byte buffer; the task path starts empty.
char layerGroupPath[4096] = "W0";
char taskGroupPath[4096] = "";
char soundGroupPath[4096] = "S0";
char menuGroupPath[4096] = "M0";

namespace {

// The top bit of a hash word marks a group, and the name hash fills the other bits, so a group and
// a leaf with the same name get different words.
constexpr uint32_t groupBit = 0x80000000u;
// A first index holds 16 entries; after that it doubles (32, 64, ...) up to objectChildLimit.
constexpr int firstIndexCapacity = 16;
// Message numbers passed to the report functions.
constexpr int messageOutOfMemory = 100010;
constexpr int messageMissingGroup = 100230;
constexpr int messageSpaceInPath = 100242;
constexpr int messageNoPath = 900020;

// The bucket is the word's top 8 bits: 0x12345678 falls in bucket 0x12. Because groupBit is the
// top bit, group words fall in buckets 0x80 and above, and leaf words below.
inline unsigned bucketOf(uint32_t word) { return word >> 24; }

bool isSpecial(char c) { return c == '.' || c == '/' || c == ':'; }

// True when the text holds '.', '/' or ':' outside double-byte characters.
bool hasSpecial(const char* text, size_t len)
{
    // Stepping by sjisCharLength means a second byte of a double-byte character that equals '/',
    // '.' or ':' is not taken as special.
    for (size_t i = 0; i < len; i += sjisCharLength(text, i, len))
        if (isSpecial(text[i]))
            return true;
    return false;
}

// Grows (or first allocates) the index so that one more entry fits.
int indexReserve(ObjectNode* parent)
{
    ObjectHashIndex* index = parent->index;
    // When there is still room, nothing changes.
    if (index && parent->indexCount < index->capacity)
        return 0;
    int capacity = index ? index->capacity * 2 : firstIndexCapacity;
    if (capacity > objectChildLimit)
        capacity = objectChildLimit;
    // Once the index is at objectChildLimit, the clamp leaves no larger size, so the call fails
    // with -1.
    if (index && parent->indexCount >= capacity)
        return -1;
    // The new arrays are allocated before the old ones are freed, so a failure leaves the existing
    // index intact; only a header allocated in this call is freed.
    auto* words = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * size_t(capacity)));
    auto* nodes = static_cast<ObjectNode**>(std::malloc(sizeof(ObjectNode*) * size_t(capacity)));
    // calloc zeroes the bucket start and count tables of a first index.
    if (!index)
        index = static_cast<ObjectHashIndex*>(std::calloc(1, sizeof(ObjectHashIndex)));
    if (!words || !nodes || !index) {
        std::free(words);
        std::free(nodes);
        if (index != parent->index)
            std::free(index);
        return -1;
    }
    // Only the indexCount entries in use are copied.
    if (parent->index) {
        std::memcpy(words, index->words, sizeof(uint32_t) * size_t(parent->indexCount));
        std::memcpy(nodes, index->nodes, sizeof(ObjectNode*) * size_t(parent->indexCount));
        std::free(index->words);
        std::free(index->nodes);
    }
    index->words = words;
    index->nodes = nodes;
    index->capacity = capacity;
    parent->index = index;
    return 0;
}

// Inserts after the bucket's entries with smaller words (capacity already reserved).
void indexInsert(ObjectNode* parent, ObjectNode* node)
{
    ObjectHashIndex& ix = *parent->index;
    uint32_t word = node->hashWord;
    unsigned b = bucketOf(word);
    // Entries are stored bucket after bucket. bucketStart[b] is the first position of bucket b,
    // and words rise within a bucket. The scan stops at the first word that is not smaller, so a
    // new word goes before any equal ones.
    int pos = ix.bucketStart[b];
    int end = pos + ix.bucketCount[b];
    while (pos < end && ix.words[pos] < word)
        ++pos;
    int tail = parent->indexCount - pos;
    // Shifting everything from pos to the end moves the later buckets too, which is why their
    // starts are raised by one below.
    std::memmove(ix.words + pos + 1, ix.words + pos, sizeof(uint32_t) * size_t(tail));
    std::memmove(ix.nodes + pos + 1, ix.nodes + pos, sizeof(ObjectNode*) * size_t(tail));
    ix.words[pos] = word;
    ix.nodes[pos] = node;
    ++ix.bucketCount[b];
    for (unsigned later = b + 1; later < unsigned(objectBucketCount); ++later)
        ++ix.bucketStart[later];
    ++parent->indexCount;
}

void indexRemove(ObjectNode* parent, ObjectNode* node)
{
    if (!parent->index)
        return;
    ObjectHashIndex& ix = *parent->index;
    uint32_t word = node->hashWord;
    unsigned b = bucketOf(word);
    int pos = ix.bucketStart[b];
    int end = pos + ix.bucketCount[b];
    // Both the word and the pointer must match, because two children can share a hash word.
    while (pos < end && !(ix.words[pos] == word && ix.nodes[pos] == node))
        ++pos;
    // A node that is not in the index leaves it unchanged.
    if (pos == end)
        return;
    int tail = parent->indexCount - pos - 1;
    std::memmove(ix.words + pos, ix.words + pos + 1, sizeof(uint32_t) * size_t(tail));
    std::memmove(ix.nodes + pos, ix.nodes + pos + 1, sizeof(ObjectNode*) * size_t(tail));
    --ix.bucketCount[b];
    for (unsigned later = b + 1; later < unsigned(objectBucketCount); ++later)
        --ix.bucketStart[later];
    --parent->indexCount;
}

// Links node into parent's list before the first child with a greater key.
void listInsert(ObjectNode* parent, ObjectNode* node)
{
    // Walking back from the last child past greater keys keeps equal keys in insertion order. With
    // keys 1,3,3,5, a new 3 lands after the second 3 and before 5.
    ObjectNode* after = parent->lastChild;
    while (after && after->orderKey > node->orderKey)
        after = after->prev;
    node->prev = after;
    node->next = after ? after->next : parent->firstChild;
    if (node->next)
        node->next->prev = node;
    else
        parent->lastChild = node;
    if (after)
        after->next = node;
    else
        parent->firstChild = node;
    ++parent->childCount;
    // listVersion changes on every insert and unlink.
    ++parent->listVersion;
}

void listUnlink(ObjectNode* parent, ObjectNode* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        parent->firstChild = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        parent->lastChild = node->prev;
    // The links are cleared, but the parent pointer is left for the caller to handle.
    node->prev = node->next = nullptr;
    --parent->childCount;
    ++parent->listVersion;
}

bool nameEquals(const ObjectNode* node, const char* name, size_t len)
{
    // The length is compared first, then the bytes exactly, with no case folding.
    return size_t(node->nameLength) == len && std::memcmp(node->name, name, len) == 0;
}

ObjectNode* allocateNode(const char* name, size_t len, uint8_t kind, int64_t orderKey)
{
    // calloc leaves the links, counts and index empty.
    auto* node = static_cast<ObjectNode*>(std::calloc(1, sizeof(ObjectNode)));
    char* copy = static_cast<char*>(std::malloc(len + 1));
    if (!node || !copy) {
        std::free(node);
        std::free(copy);
        return nullptr;
    }
    std::memcpy(copy, name, len);
    // The name copy is NUL-terminated, so it also works as a C string.
    copy[len] = 0;
    node->name = copy;
    node->nameLength = int32_t(len);
    // Any nonzero kind becomes objectGroup, and the hash word is built from that normalised kind.
    node->kind = kind ? objectGroup : objectLeaf;
    node->hashWord = objectHashWord(name, len, node->kind);
    node->orderKey = orderKey;
    return node;
}

// Frees only the node's own index and name; it neither unlinks the node nor touches its children.
void freeNode(ObjectNode* node)
{
    if (node->index) {
        std::free(node->index->words);
        std::free(node->index->nodes);
        std::free(node->index);
    }
    std::free(node->name);
    std::free(node);
}

// Appends len bytes to out at *used; false when they do not fit (with the NUL).
bool append(char* out, size_t cap, size_t& used, const char* text, size_t len)
{
    // There must be room for the NUL: with cap 8 and used 3, len 4 fits (3+4+1=8) but len 5 does
    // not.
    if (used + len + 1 > cap)
        return false;
    std::memcpy(out + used, text, len);
    used += len;
    out[used] = 0;
    return true;
}

// Folds the raw path into out: runs of '/' fold, "." drops, ".." removes the previous
// component. Returns 0, or -1 after reporting a space (when not allowed).
int normalisePath(char* out, size_t cap, const char* raw, size_t rawLen, bool allowSpaces)
{
    // Example: "W0/a/./b/../c". W0 is written, then "/a". The "." is dropped, "/b" is added, ".."
    // cuts back to "W0/a", and "/c" gives "W0/a/c". A leading ".." has nothing to remove, so
    // "../x" gives "x".
    size_t used = 0;
    out[0] = 0;
    size_t i = 0;
    while (i < rawLen) {
        if (raw[i] == '/') {
            ++i;
            continue;
        }
        size_t start = i;
        bool space = false;
        while (i < rawLen && raw[i] != '/') {
            if (raw[i] == ' ')
                space = true;
            // The index steps by whole characters, so only a single-byte blank sets space.
            i += sjisCharLength(raw, i, rawLen);
        }
        size_t len = i - start;
        const char* comp = raw + start;
        if (len == 1 && comp[0] == '.')
            continue;
        if (len == 2 && comp[0] == '.' && comp[1] == '.') {
            // Back to the last '/' written (or to the start).
            while (used > 0 && out[used - 1] != '/')
                --used;
            if (used > 0)
                --used;
            out[used] = 0;
            continue;
        }
        if (space && !allowSpaces) {
            reportAt(messageSpaceInPath, 1, {raw});
            return -1;
        }
        // Overflowing out is reported with the missing-group message and the raw path.
        if ((used > 0 && !append(out, cap, used, "/", 1)) || !append(out, cap, used, comp, len)) {
            reportAt(messageMissingGroup, 1, {raw});
            return -1;
        }
    }
    return 0;
}

}  // namespace

uint32_t objectHashWord(const char* name, size_t len, uint8_t kind)
{
    return objectNameHash(name, len) | (kind ? groupBit : 0u);
}

int resolvePath(char* out, size_t cap, const char* name, const char* defaultPath, bool allowSpaces)
{
    // Without a buffer, nothing is reported; the function just returns -1.
    if (!out || cap == 0)
        return -1;
    out[0] = 0;
    if (!name)
        name = "";
    if (!defaultPath)
        defaultPath = "";
    size_t nameLen = std::strlen(name);
    size_t defLen = std::strlen(defaultPath);
    size_t used = 0;

    // A plain name: the default group path and the name, nothing to fold.
    if (nameLen > 0 && !hasSpecial(name, nameLen)) {
        // Example: name "bg" with default "W0" gives "W0/bg" and 0; with an empty default it gives
        // "bg". This branch does no folding.
        bool fits = (defLen == 0 || (append(out, cap, used, defaultPath, defLen) && append(out, cap, used, "/", 1)))
                    && append(out, cap, used, name, nameLen);
        if (!fits) {
            reportAt(messageMissingGroup, 1, {name});
            return -1;
        }
        return 0;
    }

    // The raw path before folding: absolute after ":/" or ":", else below the default.
    char raw[objectPathCapacity];
    size_t rawUsed = 0;
    raw[0] = 0;
    // ":/a/b" and ":a/b" both give raw "a/b" without the default. "/a" stays below the default and
    // only loses its leading slash.
    bool absolute = nameLen > 0 && name[0] == ':';
    size_t skip = absolute ? ((nameLen > 1 && name[1] == '/') ? 2 : 1) : ((nameLen > 0 && name[0] == '/') ? 1 : 0);
    bool fits = true;
    if (!absolute && defLen > 0)
        fits = append(raw, sizeof raw, rawUsed, defaultPath, defLen) && append(raw, sizeof raw, rawUsed, "/", 1);
    fits = fits && append(raw, sizeof raw, rawUsed, name + skip, nameLen - skip);
    if (!fits) {
        reportAt(messageMissingGroup, 1, {name});
        return -1;
    }
    if (normalisePath(out, cap, raw, rawUsed, allowSpaces) != 0)
        return -1;
    // 1 when the raw path ended with '/', as with a name ending in '/', or an empty name with a
    // default ("" under "W0" gives "W0" and 1); 0 otherwise.
    return (rawUsed > 0 && raw[rawUsed - 1] == '/') ? 1 : 0;
}

ObjectNode* findChild(ObjectNode* parent, const char* name, size_t len, int mode)
{
    if (!parent)
        return nullptr;
    uint32_t hash = objectNameHash(name, len);
    // The index is keyed by full hash words, which carry the group bit, so a lookup with the bare
    // name hash finds only leaves.
    if (mode == findLeaf) {
        const ObjectHashIndex* ix = parent->index;
        if (!ix)
            return nullptr;
        unsigned b = bucketOf(hash);
        int end = ix->bucketStart[b] + ix->bucketCount[b];
        // Words rise within a bucket, so the scan stops as soon as it passes the hash.
        for (int pos = ix->bucketStart[b]; pos < end && ix->words[pos] <= hash; ++pos)
            if (ix->words[pos] == hash && nameEquals(ix->nodes[pos], name, len))
                return ix->nodes[pos];
        return nullptr;
    }
    for (ObjectNode* child = parent->firstChild; child; child = child->next) {
        // findGroup requires the group bit. Any other mode ignores the bit and returns the first
        // child in list order whose name matches, whatever its kind.
        bool hashMatches = mode == findGroup ? child->hashWord == (hash | groupBit)
                                             : (child->hashWord & objectNameHashMask) == hash;
        if (hashMatches && nameEquals(child, name, len))
            return child;
    }
    return nullptr;
}

// Every component but the last must be a group; the last is looked up with mode. The path is taken
// as given, without folding, so "a/" looks for an empty name inside group a.
ObjectNode* findNode(ObjectNode* start, const char* path, int mode)
{
    if (!start || !path)
        return nullptr;
    ObjectNode* node = start;
    const char* p = path;
    for (;;) {
        const char* slash = std::strchr(p, '/');
        if (!slash)
            return findChild(node, p, std::strlen(p), mode);
        node = findChild(node, p, size_t(slash - p), findGroup);
        if (!node)
            return nullptr;
        p = slash + 1;
    }
}

ObjectNode* createChild(ObjectNode* parent, const char* name, size_t len, uint8_t kind, int64_t orderKey)
{
    // The index holds at most objectChildLimit entries: the next child is refused.
    if (!parent || parent->childCount >= objectChildLimit || indexReserve(parent) != 0) {
        // A null parent, a full child list and a failed reservation all report the same
        // out-of-memory message.
        reportAtPlain(messageOutOfMemory, 1);
        return nullptr;
    }
    ObjectNode* node = allocateNode(name, len, kind, orderKey);
    if (!node) {
        reportAtPlain(messageOutOfMemory, 1);
        return nullptr;
    }
    node->parent = parent;
    // Capacity was reserved above, so the index insert cannot fail; the list is then linked by
    // order key.
    indexInsert(parent, node);
    listInsert(parent, node);
    return node;
}

ObjectNode* createNode(ObjectNode* parent, const char* path, uint8_t kind, int64_t orderKey)
{
    if (!path || !*path) {
        reportAtPlain(messageNoPath, 1);
        return nullptr;
    }
    ObjectNode* at = parent;
    const char* p = path;
    // Intermediate groups are never created here; the first missing one is reported by its name,
    // cut to fit the component buffer.
    for (const char* slash; (slash = std::strchr(p, '/')) != nullptr; p = slash + 1) {
        ObjectNode* group = findChild(at, p, size_t(slash - p), findGroup);
        if (!group) {
            char component[objectPathCapacity];
            size_t len = size_t(slash - p) < sizeof component - 1 ? size_t(slash - p) : sizeof component - 1;
            std::memcpy(component, p, len);
            component[len] = 0;
            reportAt(messageMissingGroup, 1, {component});
            return nullptr;
        }
        at = group;
    }
    // No existing child is looked up first, so a second child with the same name is added beside
    // the first.
    return createChild(at, p, std::strlen(p), kind, orderKey);
}

ObjectNode* createRootNode(const char* name)
{
    const char* n = name ? name : "";
    // A root has no parent, order key 0, and is always a group; a null name gives an empty one.
    return allocateNode(n, std::strlen(n), objectGroup, 0);
}

void setOrderKey(ObjectNode* node, int64_t key)
{
    ObjectNode* parent = node->parent;
    if (!parent) {
        node->orderKey = key;
        return;
    }
    // The node is relinked so the list stays ordered by key; the index needs no change because the
    // hash word does not depend on the key.
    listUnlink(parent, node);
    node->orderKey = key;
    listInsert(parent, node);
}

namespace {
bool isAncestor(const ObjectNode* maybe, const ObjectNode* node)
{
    // The walk starts at the node's parent, so a node is not its own ancestor.
    for (const ObjectNode* n = node->parent; n; n = n->parent)
        if (n == maybe)
            return true;
    return false;
}
}  // namespace

int swapNodeNames(ObjectNode* a, ObjectNode* b, bool exchangePlaces)
{
    // Roots and ancestor–descendant pairs are refused with -1. The same node passed twice succeeds
    // with no change.
    if (!a || !b || !a->parent || !b->parent || isAncestor(a, b) || isAncestor(b, a))
        return -1;
    if (a == b)
        return 0;
    ObjectNode* pa = a->parent;
    ObjectNode* pb = b->parent;
    // Out of both indexes (and lists) first: the counts stay, so the re-insertions
    // need no new capacity.
    indexRemove(pa, a);
    indexRemove(pb, b);
    if (exchangePlaces) {
        listUnlink(pa, a);
        listUnlink(pb, b);
    }
    // Only the names move and each node keeps its own kind, so a group that takes a leaf's name is
    // still a group, and its hash word is rebuilt with its own bit.
    std::swap(a->name, b->name);
    std::swap(a->nameLength, b->nameLength);
    a->hashWord = objectHashWord(a->name, size_t(a->nameLength), a->kind);
    b->hashWord = objectHashWord(b->name, size_t(b->nameLength), b->kind);
    // With exchangePlaces, each node also takes the other's parent and order key, and is placed in
    // the new parent's list by that key.
    if (exchangePlaces) {
        std::swap(a->orderKey, b->orderKey);
        a->parent = pb;
        b->parent = pa;
        listInsert(pb, a);
        listInsert(pa, b);
    }
    // a->parent is already the new parent when places were exchanged, so each node goes into the
    // index of the list it now belongs to.
    indexInsert(a->parent, a);
    indexInsert(b->parent, b);
    return 0;
}

void removeNode(ObjectNode* node)
{
    // A parentless node is left as it is. Otherwise the node leaves its parent's index and list,
    // but keeps its children and its memory.
    ObjectNode* parent = node->parent;
    if (!parent)
        return;
    indexRemove(parent, node);
    listUnlink(parent, node);
    node->parent = nullptr;
}

void deleteNode(ObjectNode* node)
{
    if (!node)
        return;
    // Children left in place would keep a pointer to the freed parent.
    while (node->firstChild)
        deleteNode(node->firstChild);
    removeNode(node);
    freeNode(node);
}

void deleteGroup(ObjectNode* node, void (*releaseRecord)(ObjectNode*))
{
    if (!node)
        return;
    // Children go from the last one backwards. releaseRecord is called on each node after its
    // descendants are gone and before its own memory is freed.
    while (node->lastChild)
        deleteGroup(node->lastChild, releaseRecord);
    if (releaseRecord)
        releaseRecord(node);
    deleteNode(node);
}

ObjectNode* childAt(const ObjectNode* parent, int position)
{
    // Positions count from 1: position 1 is the first child, and 0 or anything past childCount
    // gives null. Reaching a child walks the list.
    if (!parent || position < 1 || position > parent->childCount)
        return nullptr;
    ObjectNode* child = parent->firstChild;
    for (int i = 1; i < position && child; ++i)
        child = child->next;
    return child;
}

// Returns 0 when consistent. -1: bad links, parent or key order. -2: child and index counts
// disagree. -3: children without an index. -4: a bucket start is off. -5: bad bucket contents. -6:
// the total does not match.
int objectIndexCheck(const ObjectNode* parent)
{
    int count = 0;
    int64_t lastKey = INT64_MIN;
    for (const ObjectNode* c = parent->firstChild; c; c = c->next) {
        if (c->parent != parent || c->orderKey < lastKey || (c->next && c->next->prev != c))
            return -1;
        lastKey = c->orderKey;
        ++count;
    }
    if (count != parent->childCount || count != parent->indexCount)
        return -2;
    if (!parent->index)
        return count == 0 ? 0 : -3;
    const ObjectHashIndex& ix = *parent->index;
    int start = 0;
    for (int b = 0; b < objectBucketCount - 1; ++b) {
        if (ix.bucketStart[b] != start)
            return -4;
        for (int i = start; i < start + ix.bucketCount[b]; ++i)
            if (bucketOf(ix.words[i]) != unsigned(b) || (i > start && ix.words[i - 1] > ix.words[i])
                || ix.nodes[i]->hashWord != ix.words[i] || ix.nodes[i]->parent != parent)
                return -5;
        start += ix.bucketCount[b];
    }
    if (ix.bucketStart[objectBucketCount - 1] != start || start != count)
        return -6;
    return 0;
}
