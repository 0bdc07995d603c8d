/*
 * Tests the object tree: resolvePath, the key order of children, createNode's walk through groups,
 * the find modes, the child limit, the hash index under random changes, and deleteGroup's release
 * callback. Each test starts from a fresh root from createRootNode, with reports cleared and
 * stopFlag at 0. TearDown removes the whole tree with deleteGroup, so nodes made in a test need no
 * cleanup of their own. Failures are seen through the report count, the first report's number and
 * text, and stopFlag set to 1.
 */
#include "engine/object_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "platform/message_box.h"

namespace {

struct ObjectTreeTest : ::testing::Test {
    ObjectNode* root = nullptr;
    void SetUp() override
    {
        messageBoxSetHeadless(true);
        resetReports();
        // Error paths set stopFlag to 1, so it is cleared here and in TearDown to keep one test
        // from affecting the next.
        stopFlag = 0;
        root = createRootNode("");
    }
    void TearDown() override
    {
        deleteGroup(root);
        resetReports();
        stopFlag = 0;
    }
    ObjectNode* make(ObjectNode* parent, const char* name, uint8_t kind, int64_t key)
    {
        // createChild takes an explicit name length, so make measures the C string for it.
        return createChild(parent, name, std::strlen(name), kind, key);
    }
};

std::vector<std::string> childNames(const ObjectNode* parent)
{
    // Follows the firstChild/next chain, which is the children's key order.
    std::vector<std::string> names;
    for (const ObjectNode* c = parent->firstChild; c; c = c->next)
        names.emplace_back(c->name);
    return names;
}

}  // namespace

TEST_F(ObjectTreeTest, ResolvePathTable)
{
    struct Case {
        const char* name;
        const char* defaultPath;
        bool allowSpaces;
        int result;
        const char* path;
    };
    // A leading ":" makes a path absolute whether or not "/" follows, while a lone "/" stays under
    // the default path. ".." stops at the top, so "../../../x" under W0/a gives "x". A trailing
    // slash is dropped and the result is 1. Blanks are refused unless allowSpaces is set.
    const Case cases[] = {
        {"face", "W0", false, 0, "W0/face"},
        {"face", "", false, 0, "face"},
        {":/face", "W0", false, 0, "face"},
        {":face", "W0", false, 0, "face"},
        {"/face", "W0", false, 0, "W0/face"},
        {"../x", "W0/a", false, 0, "W0/x"},
        {"a//b/./c", "W0", false, 0, "W0/a/b/c"},
        {"a/", "W0", false, 1, "W0/a"},
        {":/bg/chara/", "W0", false, 1, "bg/chara"},
        {"../../../x", "W0/a", false, 0, "x"},
        {"a/../b", "", false, 0, "b"},
        {"face.png", "W0", false, 0, "W0/face.png"},
        {"a b/c", "W0", true, 0, "W0/a b/c"},
        {"表示/顔", "W0", false, 0, "W0/表示/顔"},
        {"a b/c", "W0", false, -1, ""},
        {"./my face", "W0", false, -1, ""},
    };
    for (const Case& c : cases) {
        // Cleared for each row, because a refused row leaves a report and stopFlag set.
        resetReports();
        stopFlag = 0;
        char out[objectPathCapacity];
        int r = resolvePath(out, sizeof out, c.name, c.defaultPath, c.allowSpaces);
        EXPECT_EQ(r, c.result) << c.name;
        if (r >= 0) {
            EXPECT_STREQ(out, c.path) << c.name;
            EXPECT_EQ(reportCount(), 0) << c.name;
        } else {
            // Every refused row reports 100242 and stops the engine.
            EXPECT_EQ(firstReportNumber(), 100242) << c.name;
            EXPECT_EQ(stopFlag.load(), 1) << c.name;
        }
    }
}

TEST_F(ObjectTreeTest, ResolvePathThatCannotFitIsAnErrorNotAnOverrun)
{
    std::string longName(5000, 'a');
    longName += "/b";
    char out[64];
    // A 5002-character name into a 64-byte buffer fails with exactly one report, instead of being
    // cut short or written past the end.
    EXPECT_EQ(resolvePath(out, sizeof out, longName.c_str(), "W0", false), -1);
    EXPECT_EQ(reportCount(), 1);
}

TEST_F(ObjectTreeTest, ChildrenStayInKeyOrderWithEqualKeysInCreationOrder)
{
    ObjectNode* first5 = make(root, "a", objectLeaf, 5);
    ObjectNode* key1 = make(root, "b", objectLeaf, 1);
    ObjectNode* second5 = make(root, "c", objectLeaf, 5);
    // childAt counts from 1 and gives nullptr for 0 and past the last child. Key 1 comes first,
    // and the two 5s keep their creation order.
    EXPECT_EQ(childAt(root, 1), key1);
    EXPECT_EQ(childAt(root, 2), first5);
    EXPECT_EQ(childAt(root, 3), second5);
    EXPECT_EQ(childAt(root, 4), nullptr);
    EXPECT_EQ(childAt(root, 0), nullptr);

    // A new key moves the node behind the siblings that already have that key.
    setOrderKey(key1, 5);
    // With its new key 5, b goes behind a and c, which already held 5.
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"a", "c", "b"}));
    // The lowest key moves c to the front.
    setOrderKey(second5, -3);
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"c", "a", "b"}));
    // objectIndexCheck returns 0 when the hash index agrees with the child list.
    EXPECT_EQ(objectIndexCheck(root), 0);
}

TEST_F(ObjectTreeTest, CreateNodeWalksGroupsAndReportsTheMissingOne)
{
    // The catalogue entry lets the report's formatted text, with the missing name, be checked.
    const CatalogueEntry entries[] = {{100230, "missing group [%s]"}};
    ASSERT_EQ(setMessageCatalogue(entries, 1), 0);
    ObjectNode* bg = createNode(root, "bg", objectGroup, 0);
    ObjectNode* chara = createNode(root, "bg/chara", objectGroup, 0);
    ObjectNode* face = createNode(root, "bg/chara/face", objectLeaf, 0);
    ASSERT_TRUE(bg && chara && face);
    EXPECT_EQ(face->parent, chara);
    EXPECT_EQ(findNode(root, "bg/chara/face", findLeaf), face);
    EXPECT_EQ(reportCount(), 0);

    // A leaf of the same name is no group.
    EXPECT_EQ(createNode(root, "bg/chara/face/x", objectLeaf, 0), nullptr);
    // The report names the path segment that is not a group: face, a leaf.
    EXPECT_EQ(firstReportNumber(), 100230);
    EXPECT_STREQ(firstReportText(), "missing group [face]");

    resetReports();
    ASSERT_EQ(setMessageCatalogue(entries, 1), 0);
    // The first segment is already missing, so the report names a and the engine stops.
    EXPECT_EQ(createNode(root, "a/b", objectLeaf, 0), nullptr);
    EXPECT_STREQ(firstReportText(), "missing group [a]");
    EXPECT_EQ(stopFlag.load(), 1);

    resetReports();
    // Both an empty path and a null one are refused with 900020.
    EXPECT_EQ(createNode(root, "", objectLeaf, 0), nullptr);
    EXPECT_EQ(firstReportNumber(), 900020);
    resetReports();
    EXPECT_EQ(createNode(root, nullptr, objectLeaf, 0), nullptr);
    EXPECT_EQ(firstReportNumber(), 900020);
}

TEST_F(ObjectTreeTest, FindModesTellGroupsFromLeaves)
{
    ObjectNode* group = make(root, "x", objectGroup, 1);
    ObjectNode* leaf = make(root, "x", objectLeaf, 2);
    make(root, "y", objectLeaf, 0);
    EXPECT_EQ(findNode(root, "x", findLeaf), leaf);
    EXPECT_EQ(findNode(root, "x", findGroup), group);
    // The group's key 1 puts it ahead of the leaf's key 2.
    EXPECT_EQ(findNode(root, "x", findAny), group);  // the first in the list
    EXPECT_EQ(findNode(root, "y", findGroup), nullptr);
    EXPECT_EQ(findNode(root, "z", findAny), nullptr);
    EXPECT_EQ(findNode(root, "X", findLeaf), nullptr);  // names compare byte for byte
    // y is a leaf, so nothing can be found beneath it.
    EXPECT_EQ(findNode(root, "y/z", findAny), nullptr);
}

TEST_F(ObjectTreeTest, TheChildAfterTheLimitIsRefused)
{
    char name[16];
    // Exactly objectChildLimit children, with keys repeating from 0 to 6 so equal keys are
    // frequent.
    for (int i = 0; i < objectChildLimit; ++i) {
        std::snprintf(name, sizeof name, "n%d", i);
        ASSERT_NE(make(root, name, objectLeaf, i % 7), nullptr) << i;
    }
    EXPECT_EQ(reportCount(), 0);
    EXPECT_EQ(make(root, "one-too-many", objectLeaf, 0), nullptr);
    EXPECT_EQ(firstReportNumber(), 100010);
    EXPECT_EQ(root->childCount, objectChildLimit);
    EXPECT_EQ(objectIndexCheck(root), 0);
    EXPECT_NE(findNode(root, "n4095", findLeaf), nullptr);
    EXPECT_EQ(findNode(root, "one-too-many", findLeaf), nullptr);
}

// Random creations, removals and key changes against a plain reference list: after
// every step the list order, the hash index and its buckets must agree with it.
TEST_F(ObjectTreeTest, HashIndexMatchesReferenceUnderRandomOperations)
{
    struct Ref {
        std::string name;
        uint8_t kind;
        int64_t key;
        uint64_t created;
        ObjectNode* node;
    };
    // The seed comes from random_device and is shown through SCOPED_TRACE, so a failing run can be
    // repeated with that seed.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<Ref> refs;
    uint64_t serial = 0;
    for (int step = 0; step < 6000; ++step) {
        int op = int(rng() % 10);
        // Half of the steps create a node, and every step does while the list is empty.
        if (op < 5 || refs.empty()) {
            // Few distinct names, so duplicates and shared buckets are common.
            std::string name = "n" + std::to_string(rng() % 600);
            // A group about one time in four, with keys from -4 to 4.
            uint8_t kind = uint8_t(rng() % 4 == 0);
            int64_t key = int64_t(rng() % 9) - 4;
            ObjectNode* node = make(root, name.c_str(), kind, key);
            ASSERT_NE(node, nullptr);
            refs.push_back({name, kind, key, serial++, node});
        } else if (op < 8) {
            size_t at = rng() % refs.size();
            // Deletes either directly or after removeNode, which must leave the node without a
            // parent. Both paths must keep the index consistent.
            if (rng() % 2) {
                deleteNode(refs[at].node);
            } else {
                removeNode(refs[at].node);
                ASSERT_EQ(refs[at].node->parent, nullptr);
                deleteNode(refs[at].node);
            }
            refs.erase(refs.begin() + long(at));
        } else {
            size_t at = rng() % refs.size();
            int64_t key = int64_t(rng() % 9) - 4;
            setOrderKey(refs[at].node, key);
            refs[at].key = key;
            // A fresh serial gives the re-keyed node the same place as a newly created one.
            refs[at].created = serial++;  // it goes behind its equal keys, like a new node
        }
        ASSERT_EQ(objectIndexCheck(root), 0) << "step " << step;
        // The index is checked after every step, but the full order and lookups only on steps 0,
        // 97, 194 and so on.
        if (step % 97 != 0)
            continue;
        std::vector<Ref> order = refs;
        // Reference order: by key, and by creation serial among equal keys.
        std::stable_sort(order.begin(), order.end(), [](const Ref& a, const Ref& b) {
            return a.key != b.key ? a.key < b.key : a.created < b.created;
        });
        const ObjectNode* c = root->firstChild;
        for (const Ref& r : order) {
            ASSERT_EQ(c, r.node) << "step " << step;
            c = c->next;
        }
        for (const Ref& r : refs) {
            // With duplicate names, findChild may return a different node of the same name and
            // kind, so only kind and name are compared.
            ObjectNode* found = findChild(root, r.name.data(), r.name.size(), r.kind ? findGroup : findLeaf);
            ASSERT_NE(found, nullptr) << r.name;
            EXPECT_EQ(found->kind, r.kind);
            EXPECT_EQ(std::string(found->name), r.name);
        }
    }
}

TEST_F(ObjectTreeTest, DeleteGroupReleasesEveryRecordOnce)
{
    // Static, so the captureless lambda below can count without capturing anything.
    static int released;
    released = 0;
    ObjectNode* g = make(root, "g", objectGroup, 0);
    ObjectNode* h = make(g, "h", objectGroup, 0);
    make(g, "a", objectLeaf, 0);
    make(h, "b", objectLeaf, 0);
    make(h, "c", objectLeaf, 0);
    deleteGroup(g, [](ObjectNode*) { ++released; });
    // g, h, a, b and c: the group itself is released along with everything under it.
    EXPECT_EQ(released, 5);
    EXPECT_EQ(root->childCount, 0);
    EXPECT_EQ(findNode(root, "g", findGroup), nullptr);
    EXPECT_EQ(objectIndexCheck(root), 0);
}
