/*
 * Tests for command-line parsing into EngineOptions. A helper prepends a program name and calls
 * the parser. The cases check that each option reaches its field, that malformed input returns -1
 * with a non-empty error, and how key names turn into codes.
 */
#include "engine/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// The vector is taken by value, so inserting the leading entry leaves the caller's list alone. The
// cast only fits the char** parameter shape of argv.
int parse(std::vector<const char*> args, EngineOptions& o, std::string& error)
{
    // The prepended entry plays argv[0], so the options proper start at index 1, as they would
    // from a real command line.
    args.insert(args.begin(), "movane");
    return parseEngineOptions(int(args.size()), const_cast<char**>(args.data()), o, error);
}
}  // namespace

TEST(EngineOptions, ParsesEveryOption)
{
    EngineOptions o;
    std::string error;
    // Both "--screenshot 60:a.png" and "--screenshot=90:b.png" are accepted. The bare "title"
    // becomes titleDir, and everything after "--" is kept verbatim in scriptArgs, even "/INFO".
    ASSERT_EQ(parse({"--headless", "--fixed-clock", "--frames", "120", "--screenshot", "60:a.png", "--screenshot=90:b.png",
                     "--scale", "3", "--renderer", "cpu", "--trace", "title", "--", "/INFO", "x"},
                    o, error),
              0)
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fixedClock);
    EXPECT_TRUE(o.trace);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.scaleMode, 3);
    // The renderer name "cpu" is expected to be stored as 2.
    EXPECT_EQ(o.renderer, 2);
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_EQ(o.screenshots[1].frame, 90u);
    EXPECT_EQ(o.screenshots[1].path, "b.png");
    EXPECT_EQ(o.titleDir, "title");
    EXPECT_EQ(o.scriptArgs, (std::vector<std::string>{"/INFO", "x"}));
}

TEST(EngineOptions, RefusesBadValues)
{
    // Each entry breaks one rule: a missing value, a negative or non-numeric count, scale 4, a
    // screenshot with no frame, an unknown option, a second bare argument, a key with no frame,
    // frame 0, an unknown key name, code 256, or renderer "GPU".
    const std::vector<std::vector<const char*>> bad = {
        {"--frames"}, {"--frames", "-1"}, {"--frames", "x"}, {"--scale", "4"}, {"--screenshot", "a.png"},
        {"--bogus"}, {"a", "b"}, {"--key", "10"}, {"--key", "0:A"}, {"--key", "5:F13"}, {"--key", "5:shift"},
        {"--key", "5:256"}, {"--renderer", "GPU"}, {"--renderer"},
    };
    for (const auto& args : bad) {
        EngineOptions o;
        std::string error;
        // Streaming args[0] names the failing case in the test output.
        EXPECT_EQ(parse(args, o, error), -1) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(EngineOptions, KeyPressesByName)
{
    // Names match regardless of case ("a", "f12", "ESCAPE"), and decimal numbers up to 255 pass
    // through. "F0", an empty name, "ctrl" and hex "0x41" all give 0.
    const std::pair<const char*, int32_t> keys[] = {
        {"a", 'A'}, {"Z", 'Z'}, {"7", '7'}, {"F1", 0x70}, {"f12", 0x7B}, {"Enter", 0x0D}, {"ESCAPE", 0x1B},
        {"space", 0x20}, {"Left", 0x25}, {"down", 0x28}, {"PageUp", 0x21}, {"13", 13}, {"255", 255},
        {"F0", 0}, {"", 0}, {"ctrl", 0}, {"0x41", 0},
    };
    for (const auto& [name, code] : keys)
        EXPECT_EQ(virtualKeyOfName(name), code) << name;

    EngineOptions o;
    std::string error;
    // The spaced and "=" forms can be mixed, and presses keep command-line order.
    ASSERT_EQ(parse({"--key", "30:W", "--key=31:f2"}, o, error), 0) << error;
    ASSERT_EQ(o.keyPresses.size(), 2u);
    EXPECT_EQ(o.keyPresses[0].frame, 30u);
    EXPECT_EQ(o.keyPresses[0].virtualKey, 'W');
    EXPECT_EQ(o.keyPresses[1].virtualKey, 0x71);
}
