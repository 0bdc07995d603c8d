// Control-flow commands on hand-built scripts: the value counts of a call, the stack
// limits, loops and blocks run through the handlers, and the task state text (which
// comes back from save data, so broken texts must be refused).
#include <cstdlib>
#include <cstring>

#include "formats/command_slots.h"
#include "script/control_flow.h"
#include "script_test_support.h"

using namespace scripttest;

namespace {

struct ControlFlowTest : ScriptFixture {
    void TearDown() override
    {
        freeStacks();
        ScriptFixture::TearDown();
    }
    // The stack entries the handlers allocated (runAt replaces the record).
    void freeStacks()
    {
        for (int i = 0; i < taskStackDepth; ++i) {
            std::free(task.blockStack[i]);
            releaseCallFrameTexts(task.callStack[i]);
            std::free(task.callStack[i]);
            std::free(task.loopStack[i]);
        }
        task = TaskRecord{};
    }
    // Runs the handler of instruction pc of the task's script, as the walk does.
    int step()
    {
        currentPc = task.pc;
        task.pc = currentPc + 1;
        return task.handlerArrays[1][currentPc]();
    }
};

Argument target(uint16_t id, uint32_t pc) { return {id, 0, Code(), 0, pc, 0}; }

TEST(CallCounts, InfoWordPacksThreeCounts)
{
    struct Case {
        uint16_t info;
        CallCounts want;
    } cases[] = {
        {0x4210, {2, 1, 1}},                       // two integers, one real, one text
        {0x0000, {0, 0, 0}},
        {uint16_t(16 << 3), {16, 0, 0}},
        {uint16_t(16 << 9), {0, 0, 16}},
        {0x0004, {0, 16, 0}},                      // 4 x 4
        {uint16_t(1 | (1 << 14)), {0, 5, 0}},      // 1 x 4 + 1
        {uint16_t(0x0100), {0, 0, 0}},             // bit 8 carries nothing
    };
    for (const Case& c : cases) {
        CallCounts got = callCountsOf(c.info);
        EXPECT_EQ(got.ints, c.want.ints) << std::hex << c.info;
        EXPECT_EQ(got.reals, c.want.reals) << std::hex << c.info;
        EXPECT_EQ(got.texts, c.want.texts) << std::hex << c.info;
    }
}

TEST_F(ControlFlowTest, SixtyFourthNestedIfReportsStackLimit)
{
    // 0: if 1 (no false branch, end 1); 1: return.
    ASSERT_EQ(parse(0, {{slotIf, {{0, exprKindInteger, Code().i8(1)}, target(1, 0), target(2, 1)}}, endInstruction()}), 0);
    runAt(0, 0);
    for (int depth = 0; depth < 63; ++depth) {
        task.pc = 0;
        ASSERT_EQ(step(), 0) << depth;
    }
    EXPECT_EQ(task.blockDepth, 63);
    task.pc = 0;
    EXPECT_EQ(step(), -1);
    EXPECT_EQ(firstMessage(), 101600);
}

TEST_F(ControlFlowTest, LoopCountsRunTheBodyAsDocumented)
{
    // 0: loop COUNT, end 2; 1: nothing (the body); 2: loop end; 3: return.
    struct Case {
        int8_t count;
        int bodyRuns;
    } cases[] = {{3, 3}, {0, 0}, {-5, 1}};
    uint32_t n = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(parse(n, {{slotLoop, {{0, exprKindInteger, Code().i8(c.count)}, target(1, 2)}},
                            {0, {}},
                            {58, {}},
                            endInstruction()}),
                  0);
        freeStacks();
        runAt(n++, 0);
        task.pc = 0;
        int body = 0;
        for (int guard = 0; guard < 100 && task.pc != 3; ++guard) {
            if (task.pc == 1)
                ++body;
            ASSERT_EQ(step(), 0);
        }
        EXPECT_EQ(body, c.bodyRuns) << int(c.count);
        EXPECT_EQ(task.loopDepth, 0) << int(c.count);
    }
}

TEST_F(ControlFlowTest, BreakOfTwoLoopsLeavesBoth)
{
    // 0: loop -1, end 5; 1: loop -1, end 4; 2: break 2; 3: nothing; 4: loop end;
    // 5: loop end; 6: return.
    ASSERT_EQ(parse(0, {{slotLoop, {{0, exprKindInteger, Code().i8(-1)}, target(1, 5)}},
                        {slotLoop, {{0, exprKindInteger, Code().i8(-1)}, target(1, 4)}},
                        {56, {{0, exprKindInteger, Code().i8(2)}}},
                        {0, {}},
                        {58, {}},
                        {58, {}},
                        endInstruction()}),
              0);
    runAt(0, 0);
    task.pc = 0;
    for (int guard = 0; guard < 20 && task.pc != 6; ++guard)
        ASSERT_EQ(step(), 0);
    EXPECT_EQ(task.pc, 6u);
    EXPECT_EQ(task.loopDepth, 0);
    // With only one loop open, break 2 is refused.
    task.pc = 1;
    ASSERT_EQ(step(), 0);
    EXPECT_EQ(step(), -1);
    EXPECT_EQ(firstMessage(), 101300);
}

TEST_F(ControlFlowTest, TaskStateTextRoundTrips)
{
    std::vector<Instruction> body(40, Instruction{0, {}});
    body.push_back(endInstruction());
    ASSERT_EQ(parse(0, body), 0);
    runAt(0, 0);
    task.blockDepth = 2;
    *blockEntry(task, 0) = {0, 3, 20};
    *blockEntry(task, 1) = {1, 5, 18};
    task.loopDepth = 1;
    *loopEntry(task, 0) = {1, 6, 17, 4, -1};
    task.callDepth = 1;
    CallFrame* f = callFrame(task, 0);
    f->callerBlockDepth = 1;
    f->callerLoopDepth = 0;
    f->returnPc = 9;
    f->returnScript = 0;
    task.textPosA = -7;
    task.textPosB = 12;
    task.pc = 11;
    char text[4096];
    ASSERT_EQ(writeTaskState(task, text, sizeof text), 0);
    for (const char* c = text; *c; ++c)
        EXPECT_TRUE(*c >= 0x20 && *c < 0x7F) << text;

    TaskRecord copy{};
    ASSERT_EQ(readTaskState(copy, text), 0) << text;
    EXPECT_EQ(copy.pc, 11u);
    EXPECT_EQ(copy.textPosA, -7);
    EXPECT_EQ(copy.textPosB, 12);
    EXPECT_EQ(copy.blockDepth, 2);
    EXPECT_EQ(copy.blockStack[1]->startPc, 5);
    EXPECT_EQ(copy.blockStack[1]->endPc, 18);
    EXPECT_EQ(copy.blockStack[1]->savedLoopDepth, 1);
    EXPECT_EQ(copy.loopDepth, 1);
    EXPECT_EQ(copy.loopStack[0]->counter, 4);
    EXPECT_EQ(copy.loopStack[0]->limit, -1);
    EXPECT_EQ(copy.callDepth, 1);
    EXPECT_EQ(copy.callStack[0]->returnPc, 9);
    EXPECT_EQ(copy.callStack[0]->callerBlockDepth, 1);
    EXPECT_EQ(copy.handlerArrays, task.handlerArrays);
    for (int i = 0; i < taskStackDepth; ++i) {
        std::free(copy.blockStack[i]);
        std::free(copy.callStack[i]);
        std::free(copy.loopStack[i]);
    }
}

TEST_F(ControlFlowTest, BrokenTaskStateTextsAreRefused)
{
    std::vector<Instruction> body(10, Instruction{0, {}});
    body.push_back(endInstruction());
    ASSERT_EQ(parse(0, body), 0);
    // "start.txt" in hex.
    const std::string name = "73746172742e747874";
    struct Case {
        std::string text;
        int message;
    } cases[] = {
        {"XXTASK01 0 0 0 0 0 1 " + name, 900000},     // header
        {"MVTASK01 0 0 0 0 0 1", 900000},             // no file name
        {"MVTASK01 0 0 0", 900000},                   // cut short
        {"MVTASK01 64 0 0 0 0 0 0 0 1 " + name, 900000},  // depth beyond the stack
        {"MVTASK01 0 0 0 0 0 99 " + name, 900000},    // pc beyond the script
        {"MVTASK01 0 1 0 0 99 0 0 0 0 1 " + name, 900000},  // return pc beyond its script
        {"MVTASK01 1 0 2 500 0 0 0 0 1 " + name, 900000},   // block end beyond every script
        {"MVTASK01 0 0 0 0 0 1 7", 900000},            // odd hex
        {"MVTASK01 0 0 0 0 0 1 78", 102130},           // a name not in the list
        {"MVTASK01 0 0 0 0 0 x " + name, 900000},
    };
    for (const Case& c : cases) {
        resetReports();
        stopFlag = 0;
        TaskRecord t{};
        EXPECT_EQ(readTaskState(t, c.text.c_str()), -1) << c.text;
        EXPECT_EQ(firstMessage(), c.message) << c.text;
        EXPECT_EQ(t.pc, 0u);
        for (int i = 0; i < taskStackDepth; ++i) {
            std::free(t.blockStack[i]);
            std::free(t.callStack[i]);
            std::free(t.loopStack[i]);
        }
    }
}

}  // namespace
