// The scripted-input options: what each form gives, and the one-line errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/options.h"

namespace {

int parse(std::vector<const char*> args, EngineOptions& o, std::string& error)
{
    // The program name goes first so the list looks like a real argv, with options starting at
    // index 1.
    args.insert(args.begin(), "movane");
    return parseEngineOptions(int(args.size()), const_cast<char**>(args.data()), o, error);
}

TEST(ScriptedInputOptions, Forms)
{
    EngineOptions o;
    std::string error;
    // The forms are "--key frame:key[:hold]", where a key is a name like Enter (13) or a bare code
    // (160). "--mouse frame:x,y" accepts negative coordinates. "--click frame:button[@x,y][:hold]"
    // and "--wheel frame:steps" follow the same frame-first pattern.
    ASSERT_EQ(parse({"--key", "3:Enter:0", "--key", "4:160", "--mouse", "5:-10,20", "--click", "6:right@1,2:3",
                     "--click", "7:4", "--wheel", "8:-2", "--record", "r.txt", "--replay", "p.txt"},
                    o, error),
              0)
        << error;
    ASSERT_EQ(o.keyPresses.size(), 2u);
    EXPECT_EQ(o.keyPresses[0].virtualKey, 13);
    EXPECT_EQ(o.keyPresses[0].hold, 0u);
    EXPECT_EQ(o.keyPresses[1].virtualKey, 160);
    // With no hold given, the key is held for 1; an explicit hold of 0 is kept as 0.
    EXPECT_EQ(o.keyPresses[1].hold, 1u);
    // Moves, clicks and wheel steps share one list, kept in command-line order.
    ASSERT_EQ(o.pointerInput.size(), 4u);
    const PointerRequest& move = o.pointerInput[0];
    EXPECT_EQ(move.kind, PointerRequest::move);
    EXPECT_EQ(move.frame, 5u);
    EXPECT_EQ(move.x, -10);
    EXPECT_EQ(move.y, 20);
    const PointerRequest& click = o.pointerInput[1];
    EXPECT_EQ(click.kind, PointerRequest::click);
    EXPECT_EQ(click.button, 2);
    EXPECT_TRUE(click.positioned);
    EXPECT_EQ(click.x, 1);
    EXPECT_EQ(click.y, 2);
    EXPECT_EQ(click.hold, 3u);
    // A bare number is taken as a button code with no position.
    EXPECT_EQ(o.pointerInput[2].button, 4);
    EXPECT_FALSE(o.pointerInput[2].positioned);
    EXPECT_EQ(o.pointerInput[3].kind, PointerRequest::wheel);
    EXPECT_EQ(o.pointerInput[3].steps, -2);
    EXPECT_EQ(o.recordFile, "r.txt");
    EXPECT_EQ(o.replayFile, "p.txt");
}

TEST(ScriptedInputOptions, BadValuesGiveOneLineErrors)
{
    const std::vector<std::vector<const char*>> bad = {
        {"--key", "1:A:-1"},       {"--key", "1:A:x"},     {"--mouse", "0:1,2"},      {"--mouse", "1:1"},
        {"--mouse", "1:1,2,3"},    {"--mouse", "1:4294967296,0"}, {"--click", "1:up"}, {"--click", "1:3"},
        {"--click", "1:left@5"},   {"--click", "1:left:"}, {"--wheel", "1:x"},        {"--wheel", "1:1001"},
        {"--wheel", "0:1"},        {"--click", "left"},
    };
    for (const auto& args : bad) {
        EngineOptions o;
        std::string error;
        EXPECT_EQ(parse(args, o, error), -1) << args[0] << " " << args[1];
        // Each error starts with the option's name and stays on one line.
        EXPECT_EQ(error.rfind(args[0], 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
