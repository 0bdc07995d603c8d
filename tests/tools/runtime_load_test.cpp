// What mvtool build writes, read by the runtime's own loaders: every file is
// accepted, every label is found where the compiler put it, the variables are
// created with their initial values, and every script binds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "formats/command_slots.h"
#include "formats/script_file_layout.h"
#include "platform/message_box.h"
#include "script/command_catalogue_file.h"
#include "script/command_table.h"
#include "shell/product_tables.h"
#include "script/script_file_parsers.h"
#include "script/script_files.h"
#include "script/variables.h"
#include "tests/tools/tool_test_support.h"

namespace {

struct RuntimeLoad : ::testing::Test {
    void SetUp() override
    {
        messageBoxSetHeadless(true);
        resetScriptFiles();
        resetReports();
        stopFlag = 0;
        scriptKey = defaultScriptKey;
    }
    void TearDown() override
    {
        resetScriptFiles();
        resetReports();
        stopFlag = 0;
    }

    static int feed(int (*parse)(uint8_t*, size_t, const char*), const OutputFile* f)
    {
        if (!f)
            return -100;
        auto* copy = static_cast<uint8_t*>(std::malloc(f->bytes.empty() ? 1 : f->bytes.size()));
        std::memcpy(copy, f->bytes.data(), f->bytes.size());
        return parse(copy, f->bytes.size(), f->name.c_str());
    }

    // Builds the title in a folder of the source tree and loads it.
    void buildAndLoad(const char* folder, BuildResult& b)
    {
        TitleSources sources;
        Diagnostics diag;
        ASSERT_TRUE(loadTitleSources(std::string(MOVANE_SOURCE_DIR) + "/" + folder, sources, diag)) << diag.text();
        b.ok = compileTitle(sources, defaultScriptKey, b.out, b.diag);
        ASSERT_TRUE(b.ok) << b.diag.text();
        ASSERT_NO_FATAL_FAILURE(load(b));
    }

    // Loads a built title the way start-up does; reports stay at zero.
    void load(const BuildResult& b)
    {
        ASSERT_EQ(feed(parseMessageCatalogue, b.file("mvbin\\mve.mbn")), 0);
        ASSERT_EQ(installProductTables(), 0);
        ASSERT_EQ(feed(parseCommandCatalogue, b.file("mvbin\\mvc.mbn")), 0);
        bindCommandTable();
        ASSERT_EQ(feed(parseVariableTableSize, b.file("mvbin\\mvt.mbn")), 0);
        ASSERT_EQ(feed(parseScriptList, b.file("mvbin\\mvt_list.mbn")), 0);
        ASSERT_EQ(feed(parseVariableDefinitions, b.file("mvbin\\mvv.mbn")), 0);
        ASSERT_EQ(createGlobalVariables(), 0);
        ASSERT_EQ(feed(parseLabelTable, b.file("mvbin\\mvl.mbn")), 0);
        for (const CompiledScript& s : b.out.compiled.scripts) {
            char name[32];
            scriptFileName(name, sizeof name, s.number);
            const OutputFile* f = b.file(name);
            ASSERT_NE(f, nullptr);
            auto* copy = static_cast<uint8_t*>(std::malloc(f->bytes.size()));
            std::memcpy(copy, f->bytes.data(), f->bytes.size());
            ASSERT_EQ(parseScript(s.number, copy, f->bytes.size(), name), 0) << name;
        }
        EXPECT_EQ(reportCount(), 0) << (reportCount() ? firstReportText() : "");
    }
};

TEST_F(RuntimeLoad, LoadsTheExampleTitle)
{
    BuildResult b;
    ASSERT_NO_FATAL_FAILURE(buildAndLoad("docs/example", b));

    for (const LabelEntry& l : b.out.compiled.labels) {
        int at = findLabel(l.name.data(), l.name.size());
        ASSERT_GE(at, 0) << l.name;
        EXPECT_EQ(labels[at].instruction, l.instruction) << l.name;
        EXPECT_EQ(labels[at].scriptNo, l.script) << l.name;
        EXPECT_EQ(labels[at].blockDepth, l.blockDepth) << l.name;
        EXPECT_EQ(labels[at].loopDepth, l.loopDepth) << l.name;
    }
    EXPECT_EQ(findLabel("nowhere", 7), -1);

    // int score = 0, real speed = 1.5, str playerName = "太郎", int grid[3, 4], local int i.
    ASSERT_NE(findUserVariable(1000), nullptr);
    EXPECT_EQ(findUserVariable(1000)->valueType, valueTypeInteger);
    ASSERT_NE(findUserVariable(1001), nullptr);
    EXPECT_EQ(findUserVariable(1001)->reals[0], 1.5);
    EXPECT_STREQ(getStringElement(1002, 0), "\x91\xBE\x98\x59");
    ASSERT_NE(findUserVariable(1003), nullptr);
    EXPECT_EQ(findUserVariable(1003)->elementCount, 12);
    EXPECT_NE(findUserVariable(1004), nullptr) << "the script's local, created when the script loaded";
}

TEST_F(RuntimeLoad, LoadsEveryConstruct)
{
    BuildResult b;
    ASSERT_NO_FATAL_FAILURE(buildAndLoad("tests/tools/round_trip", b));
    // The string's initial value is an expression over a system variable.
    EXPECT_STREQ(getStringElement(1003, 0), "\x82\xE2\x82\xA0\t554");
    const LoadedScript* main = loadedScript(0);
    ASSERT_NE(main, nullptr);
    ScriptFileView view = scriptOf(b, 0);
    EXPECT_EQ(main->instructionCount, view.instructions.size());
    // The constant label of goto SYSTEM_START was resolved at load.
    ASSERT_EQ(view.instructions[main->instructionCount - 2].slot, slotJump);
    EXPECT_GE(main->argRecords[main->instructionCount - 2][0].length, scriptfile::resolvedLabelBase);
}

}  // namespace
