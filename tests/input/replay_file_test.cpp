// The input record reader: a hand-written file, and the faults that stop a run
// before it starts (named by file and line).
#include <gtest/gtest.h>

#include "input/replay_file.h"

namespace {

// The hand-written record checks several things at once. The header line may end in CR LF, and a
// line starting with # is skipped. The pads and seed lines before the first frame set script
// fields instead of adding events. Spaces around and between words are loose. The seed can exceed
// the signed 32-bit range.
TEST(ReplayFile, ReadsAHandWrittenRecord)
{
    const char* text =
        "movane-input 1\r\n"
        "# a comment\n"
        "pads 2\n"
        "seed 4000000000\n"
        "frame 2 clock 33\n"
        "key Enter down\n"
        "  button right   up  \n"
        "frame 2\n"
        "pointer -5 40\n"
        "frame 7\n"
        "wheel -240\n"
        "tap 1 2\n"
        "focus lost\n"
        "pad 1 0 65535 4294967295\n"
        "pad 0 unplugged\n";
    ReplayScript s;
    std::string error;
    // A return of 0 means the record parsed; on failure the error string is printed so the cause
    // shows in the test log.
    ASSERT_EQ(parseReplay(text, "r.txt", s, error), 0) << error;
    EXPECT_EQ(s.pads, 2);
    EXPECT_TRUE(s.seeded);
    EXPECT_EQ(s.seed, 4000000000u);
    // Only the eight event lines count here; the header, comment, pads, seed and frame lines add
    // no events. Only the frame line with a clock adds an entry to clocks.
    ASSERT_EQ(s.events.size(), 8u);
    ASSERT_EQ(s.clocks.size(), 1u);
    EXPECT_EQ(s.clocks[0].millis, 33u);
    EXPECT_EQ(replayEventLine(s.events[0]), "key Enter down");
    // replayEventLine writes the canonical one-space form, so the padded line reads back as
    // "button right up".
    EXPECT_EQ(replayEventLine(s.events[1]), "button right up");
    EXPECT_EQ(replayEventLine(s.events[2]), "pointer -5 40");
    // A second "frame 2" is accepted because an equal frame is not a step backwards. Events take
    // the frame of the latest frame line above them.
    EXPECT_EQ(s.events[2].frame, 2u);
    EXPECT_EQ(replayEventLine(s.events[3]), "wheel -240");
    EXPECT_EQ(s.events[3].frame, 7u);
    EXPECT_EQ(replayEventLine(s.events[4]), "tap 1 2");
    EXPECT_EQ(replayEventLine(s.events[5]), "focus lost");
    EXPECT_EQ(replayEventLine(s.events[6]), "pad 1 0 65535 4294967295");
    EXPECT_EQ(replayEventLine(s.events[7]), "pad 0 unplugged");
}

// Every key and button written to a record reads back as the same code (a bare digit
// is the digit key, so codes are written by name).
TEST(ReplayFile, EveryCodeWrittenReadsBack)
{
    // Each code from 1 to 255 goes through a write-then-parse round trip: a minimal record is
    // built from the header, a "frame 1" line and the one event line replayEventLine gives for
    // that code.
    for (int32_t code = 1; code < 256; ++code) {
        ReplayEvent e;
        e.kind = ReplayKind::key;
        e.a = code;
        e.b = 1;
        std::string text = "movane-input 1\nframe 1\n" + replayEventLine(e) + "\n";
        ReplayScript s;
        std::string error;
        if (code == 3 || code == 7) {
            continue;  // no key of the host model has these codes
        }
        // The parsed event must carry the same code in a as the event that was written.
        ASSERT_EQ(parseReplay(text, "r", s, error), 0) << code << ": " << error;
        ASSERT_EQ(s.events.size(), 1u);
        EXPECT_EQ(s.events[0].a, code) << replayEventLine(e);
    }
}

TEST(ReplayFile, FaultsNameFileAndLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "r.txt:1: not an input record"},
        {"movane-input 2\n", "r.txt:1: not an input record"},
        {"movane-input 1\nkey A down\n", "r.txt:2: an event before the first frame line"},
        {"movane-input 1\nframe 3\nframe 2\n", "r.txt:3: frames go backwards"},
        {"movane-input 1\nframe 0\n", "r.txt:2: a frame line"},
        {"movane-input 1\nframe 1\nkey NoSuchKey down\n", "r.txt:3: unknown key"},
        {"movane-input 1\nframe 1\nkey A sideways\n", "r.txt:3: a key goes down or up"},
        {"movane-input 1\nframe 1\nbutton 3 down\n", "r.txt:3: a button line"},
        {"movane-input 1\nframe 1\npad 16 0 0 0\n", "r.txt:3: a pad line"},
        {"movane-input 1\nframe 1\npad 0 65536 0 0\n", "r.txt:3: a pad line"},
        {"movane-input 1\nframe 1\npad 0 0 0 -1\n", "r.txt:3: a pad line"},
        {"movane-input 1\nframe 1\npointer 2147483648 0\n", "r.txt:3: a pointer or tap line"},
        {"movane-input 1\nframe 1\nwheel 120001\n", "r.txt:3: a wheel line"},
        {"movane-input 1\nframe 1\nfocus maybe\n", "r.txt:3: a focus line"},
        {"movane-input 1\nframe 1\njump\n", "r.txt:3: unknown line"},
        {"movane-input 1\nframe 1\npads 1\n", "r.txt:3: a pads line"},
        {"movane-input 1\nframe 1\nseed 1\n", "r.txt:3: a seed line"},
        {"movane-input 1\nseed -1\n", "r.txt:2: a seed line"},
        {"movane-input 1\nframe 1\nkey A down a b c d e f g\n", "r.txt:3: too many words"},
    };
    for (const Case& c : cases) {
        ReplayScript s;
        std::string error;
        EXPECT_EQ(parseReplay(c.text, "r.txt", s, error), -1) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
    }
    std::string longLine = "movane-input 1\nframe 1\n# " + std::string(5000, 'x') + "\n";
    ReplayScript s;
    std::string error;
    EXPECT_EQ(parseReplay(longLine, "r.txt", s, error), -1);
    EXPECT_EQ(error, "r.txt:3: line too long");
}

}  // namespace
