// Script-given object names through path resolution and the object tree: each input
// line is a name (the first line is the default group path); its first byte picks
// the kind, the order key, whether spaces are allowed and how small the output
// buffer is. Every resolved path is created or looked up or removed; the tree must
// keep its invariants and nothing may be read or written out of bounds.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "platform/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        messageBoxSetHeadless(true);
        return true;
    }();
    (void)quiet;
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size && lines.size() < 200; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else if (data[i] != 0)
            lines.back() += char(data[i]);
    }
    ObjectNode* root = createRootNode("");
    std::vector<ObjectNode*> made;
    const std::string& defaultPath = lines[0];
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        uint8_t control = line.empty() ? 0 : uint8_t(line[0]);
        std::string name = line.empty() ? line : line.substr(1);
        size_t cap = (control & 0x40) ? 1 + (control & 0x3F) : objectPathCapacity;
        std::vector<char> out(cap);
        stopFlag = 0;
        int kind = resolvePath(out.data(), cap, name.c_str(), defaultPath.c_str(), (control & 0x80) != 0);
        if (kind < 0)
            continue;
        if (std::strlen(out.data()) >= cap)
            __builtin_trap();
        switch (control % 4) {
        case 0:
        case 1:
            if (ObjectNode* node = createNode(root, out.data(), uint8_t(kind), int64_t(control % 7) - 3))
                made.push_back(node);
            break;
        case 2:
            findNode(root, out.data(), control % 3);
            break;
        default:
            if (!made.empty()) {
                ObjectNode* victim = made[control % made.size()];
                // Only leaves: a deleted group takes its children, which may be listed.
                if (victim->kind == objectLeaf && !victim->firstChild) {
                    deleteNode(victim);
                    made.erase(made.begin() + long(control % made.size()));
                }
            }
            break;
        }
    }
    if (objectIndexCheck(root) != 0)
        __builtin_trap();
    for (ObjectNode* node : made)
        if (node->parent && objectIndexCheck(node->parent) != 0)
            __builtin_trap();
    deleteGroup(root);
    stopFlag = 0;
    return 0;
}
