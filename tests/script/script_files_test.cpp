/*
 * Tests the readers of the compiled files: the configuration, the message and command catalogues,
 * the variable table size, the script list, the variable definitions, the label table and the
 * scripts. Each test builds a file image with a byte builder and passes it to its parser through
 * parseWith, which starts from a clean report state and checks that a nonzero result always comes
 * with a report. expectEveryCutRejected feeds the parser truncated prefixes, so no parser may
 * accept a file it has not read in full. The last test loads every file from memory through
 * loadSystemScripts, and it needs TaskRootScope to provide the SYSTEM task that the start label is
 * written into.
 */
#include <functional>
#include <string>

#include "engine/engine_state.h"
#include "formats/command_slots.h"
#include "engine/object_tree.h"
#include "script/command_catalogue_file.h"
#include "script/compiled_config.h"
#include "tests/script/script_test_support.h"

using namespace scripttest;

namespace {

// The refusal case "argument id not declared" relies on this slot declaring only ids 0 and 1, so
// id 2 is refused.
constexpr uint8_t waitSlot = 104;  // wait: frames (id 0), milliseconds (id 1)

// The task root with the task "SYSTEM", as start-up makes them.
struct TaskRootScope {
    // The child is a leaf named "SYSTEM", and the 6 is that name's length. Its record is marked as
    // the system task before any script start looks it up by that name.
    TaskRootScope()
    {
        taskRoot = createRootNode("");
        ObjectNode* system = createChild(taskRoot, "SYSTEM", 6, objectLeaf, 100);
        system->record = newTaskRecord();
        static_cast<TaskRecord*>(system->record)->systemMark = 1;
    }
    // Releases the task records through the group delete, then nulls the global so that no later
    // test sees a freed root.
    ~TaskRootScope()
    {
        deleteGroup(taskRoot, releaseTaskNodeRecord);
        taskRoot = nullptr;
    }
};

// The parsers take a mutable buffer, so each call gets its own malloc'd copy. Nothing one cut does
// to its bytes reaches the next cut.
struct ScriptFilesTest : ScriptFixture {
    // Runs one parser on a copy of bytes from a clean report state; returns the first
    // message (0 when none) and checks the parser's result agrees with it.
    int parseWith(int (*parser)(uint8_t*, size_t, const char*), const Bytes& bytes)
    {
        // Resetting both reports and stopFlag keeps a message or stop left by an earlier parse
        // from turning a pass into a failure.
        resetReports();
        stopFlag = 0;
        int result = parser(mallocCopy(bytes), bytes.size(), "file");
        EXPECT_EQ(result != 0, reportCount() != 0);
        return firstMessage();
    }
    // Every proper prefix of a valid file is refused (never read past).
    void expectEveryCutRejected(int (*parser)(uint8_t*, size_t, const char*), const Bytes& whole)
    {
        // Steps by one through the first 64 lengths and then by seven (63, 64, 71, 78 ...). This
        // covers every header byte while keeping long files cheap.
        for (size_t n = 0; n < whole.size(); n += (n < 64 ? 1 : 7)) {
            Bytes cut(whole.begin(), whole.begin() + long(n));
            EXPECT_NE(parseWith(parser, cut), 0) << "cut at " << n;
        }
        // The uncut file must parse, which shows the refusals above came from the cut and not from
        // a bad image.
        EXPECT_EQ(parseWith(parser, whole), 0);
    }
};

// ---- mvcfg.mbn ----

Bytes configFile(int32_t width, int32_t height, size_t titleLength, int32_t threadMode = 0)
{
    // The fixed fields take 0x4C zero bytes. A 16-bit title length and the title bytes follow.
    Bytes b(0x4C, 0);
    writeLe32(b.data() + mvcfg::screenWidth, uint32_t(width));
    writeLe32(b.data() + mvcfg::screenHeight, uint32_t(height));
    writeLe32(b.data() + mvcfg::scriptThreadMode, uint32_t(threadMode));
    // These flags are set nonzero so that the field test can tell they were copied and not left at
    // their zero defaults.
    b[mvcfg::debugMode] = 1;
    b[mvcfg::resizableWindow] = 1;
    b[mvcfg::looseFirstUnpacked] = 1;
    b[mvcfg::pictureExtensionOrder] = 3;
    appendLe16(b, uint16_t(titleLength));
    b.insert(b.end(), titleLength, 'T');
    return b;
}

struct ConfigCase {
    const char* name;
    int32_t width, height;
    size_t titleLength;
    int32_t threadMode;
    int message;
    // The wanted size is checked only in rows whose expected message is 0.
    int32_t wantWidth, wantHeight;
};

TEST_F(ScriptFilesTest, CompiledConfiguration)
{
    // The desktop size passed is 1920 x 1080, and 0 x 0 takes it. One zero side alone is refused.
    // Width runs from 128 to 8192 and the title up to 128 bytes. Thread mode 1 passes and 2 is
    // refused. The last row breaks both size and title and expects the size's message.
    const ConfigCase cases[] = {
        {"0 x 0 takes the desktop size", 0, 0, 5, 0, 0, 1920, 1080},
        {"0 x 600", 0, 600, 5, 0, 901020, 0, 0},
        {"640 x 0", 640, 0, 5, 0, 901020, 0, 0},
        {"smallest size", 128, 16, 5, 1, 0, 128, 16},
        {"largest size", 8192, 8192, 5, 0, 0, 8192, 8192},
        {"too narrow", 127, 480, 5, 0, 901020, 0, 0},
        {"too high", 640, 8193, 5, 0, 901020, 0, 0},
        {"title of 128 bytes", 640, 480, 128, 0, 0, 640, 480},
        {"title of 129 bytes", 640, 480, 129, 0, 901000, 0, 0},
        {"thread mode 2", 640, 480, 5, 2, 901020, 0, 0},
        {"size is checked before the title", 0, 600, 129, 0, 901020, 0, 0},
    };
    for (const ConfigCase& c : cases) {
        resetReports();
        Bytes file = configFile(c.width, c.height, c.titleLength, c.threadMode);
        // A zeroed config in each round keeps a value from an earlier row from hiding a field the
        // parser failed to write.
        CompiledConfiguration config{};
        int result = parseCompiledConfiguration(file.data(), file.size(), "mvcfg", 1920, 1080, config);
        EXPECT_EQ(result != 0, c.message != 0) << c.name;
        EXPECT_EQ(firstMessage(), c.message) << c.name;
        if (c.message == 0) {
            EXPECT_EQ(config.screenWidth, c.wantWidth) << c.name;
            EXPECT_EQ(config.screenHeight, c.wantHeight) << c.name;
            // Compared as a C string, so the parser must NUL-terminate the title, even at the full
            // 128 bytes.
            EXPECT_EQ(std::string(config.title), std::string(c.titleLength, 'T')) << c.name;
        }
    }
}

TEST_F(ScriptFilesTest, CompiledConfigurationFieldsAndTruncation)
{
    Bytes file = configFile(640, 480, 0);
    CompiledConfiguration config{};
    ASSERT_EQ(parseCompiledConfiguration(file.data(), file.size(), "mvcfg", 1920, 1080, config), 0);
    EXPECT_STREQ(config.title, " ");  // an empty title becomes a single space
    EXPECT_EQ(config.debugMode, 1);
    EXPECT_EQ(config.resizableWindow, 1);
    EXPECT_EQ(config.looseFirstUnpacked, 1);
    EXPECT_EQ(config.pictureExtensionOrder[0], 3);
    // For these inputs the texture size is the smallest power of two not below each side: 640
    // gives 1024, 480 gives 512, then 2049 gives 4096 and 256 stays 256.
    EXPECT_EQ(config.textureWidth, 1024);
    EXPECT_EQ(config.textureHeight, 512);

    Bytes wide = configFile(2049, 256, 3);
    // A desktop size of 0 x 0 is harmless here because the file gives an explicit size.
    ASSERT_EQ(parseCompiledConfiguration(wide.data(), wide.size(), "mvcfg", 0, 0, config), 0);
    EXPECT_EQ(config.textureWidth, 4096);
    EXPECT_EQ(config.textureHeight, 256);

    // Too short for the fixed fields, or for the title length it states.
    Bytes titled = configFile(640, 480, 10);
    // The lengths are empty, halfway through the fixed fields, 0x4D (one byte into the two-byte
    // title length) and one byte short of the stated 10-byte title.
    for (size_t n : {size_t(0), size_t(0x20), size_t(0x4D), titled.size() - 1}) {
        resetReports();
        EXPECT_NE(parseCompiledConfiguration(titled.data(), n, "mvcfg", 0, 0, config), 0) << n;
        EXPECT_EQ(firstMessage(), 104010) << n;
    }
}

// ---- mve.mbn, mvc.mbn, mvt.mbn, mvt_list.mbn ----

Bytes messageFile(uint32_t count, uint32_t records)
{
    // Eight header bytes, the record count and a zero word come first. Each record is a 32-bit
    // number followed by its text.
    Bytes b(8, 0);
    appendLe32(b, count);
    appendLe32(b, 0);
    for (uint32_t k = 0; k < records; ++k) {
        appendLe32(b, 500000 + k);
        putText(b, "text " + std::to_string(k));
    }
    return b;
}

TEST_F(ScriptFilesTest, MessageCatalogue)
{
    EXPECT_EQ(parseWith(parseMessageCatalogue, messageFile(2, 2)), 0);
    EXPECT_STREQ(messageText(500001), "text 1");
    EXPECT_EQ(parseWith(parseMessageCatalogue, messageFile(256, 256)), 0);
    // A count of 256 is accepted and 257 is refused. A count of 3 with only 2 records is refused
    // because the file ends early.
    EXPECT_EQ(parseWith(parseMessageCatalogue, messageFile(257, 257)), 104010);
    EXPECT_EQ(parseWith(parseMessageCatalogue, messageFile(3, 2)), 104010);
    expectEveryCutRejected(parseMessageCatalogue, messageFile(3, 3));
}

// Wraps parseCommandCatalogue in a function with the exact three-argument shape that the fixture's
// parser pointer takes.
int parseCatalogue(uint8_t* data, size_t size, const char* name) { return parseCommandCatalogue(data, size, name); }

TEST_F(ScriptFilesTest, CommandCatalogue)
{
    Bytes whole = catalogueFile();
    expectEveryCutRejected(parseCatalogue, whole);
    EXPECT_STREQ(commandName(1), "layer");
    EXPECT_STREQ(argumentName(1, 47), "file");
    EXPECT_EQ(loadedCommands[14].argCount, 124);
    EXPECT_STREQ(runtimeErrorText(2), "No such file or directory");
    // An error text that the catalogue leaves empty reads back as an empty string.
    EXPECT_STREQ(runtimeErrorText(37), "");
    ASSERT_NE(catalogueTailTable(), nullptr);
    EXPECT_EQ(catalogueTailTable()[200], 200);

    // A catalogue may describe fewer commands than there are slots.
    Bytes two(8, 0);
    // Two commands follow. "first" has an argument count of 1, and its one argument is "x" of text
    // type followed by one more byte. "second" has a count of 0. The error texts and 256 bytes for
    // the trailing table come after them.
    appendLe32(two, 2);
    appendLe32(two, 0);
    putText(two, "first");
    two.push_back(1);
    putText(two, "x");
    two.push_back(argTypeText);
    two.push_back(0);
    putText(two, "second");
    two.push_back(0);
    for (size_t k = 0; k < commandCatalogueErrorTextCount; ++k)
        putText(two, "e");
    two.insert(two.end(), 256, 0);
    EXPECT_EQ(parseWith(parseCatalogue, two), 0);
    // Slots past the described commands read back as empty names and zero argument counts.
    EXPECT_STREQ(commandName(1), "second");
    EXPECT_STREQ(commandName(2), "");
    EXPECT_EQ(loadedCommands[0].valueTypes[0], argTypeText);
    EXPECT_EQ(loadedCommands[5].argCount, 0);
}

TEST_F(ScriptFilesTest, VariableTableSize)
{
    // The count read is one above the value written (1500 gives 1501). The second file, built with
    // 553 in place of 554, is refused.
    EXPECT_EQ(parseWith(parseVariableTableSize, variableTableFile(1500, 554, 7)), 0);
    EXPECT_EQ(variableCount, 1501u);
    EXPECT_EQ(variableSecondCount, 7u);
    EXPECT_EQ(parseWith(parseVariableTableSize, variableTableFile(1500, 553)), 105000);
    // Variable numbers are 16-bit everywhere, so the table stops at 65536 records.
    EXPECT_EQ(parseWith(parseVariableTableSize, variableTableFile(0xFFFFFFFFu)), 0);
    // A stored count of 0xFFFFFFFF is clamped to 0x10000, not refused.
    EXPECT_EQ(variableCount, 0x10000u);
    expectEveryCutRejected(parseVariableTableSize, variableTableFile(10));
}

TEST_F(ScriptFilesTest, ScriptList)
{
    Bytes list = scriptListFile({"a.txt", "b.txt"});
    EXPECT_EQ(parseWith(parseScriptList, list), 0);
    EXPECT_EQ(scriptCount, 2u);
    // A number past the list returns an empty name.
    EXPECT_STREQ(scriptSourceName(1), "b.txt");
    EXPECT_STREQ(scriptSourceName(2), "");
    EXPECT_EQ(scriptListValue(1), 101u);
    expectEveryCutRejected(parseScriptList, list);

    // A script number equal to the count would index one past the table.
    for (uint32_t number : {2u, 3u}) {
        Bytes bad = list;
        // With two scripts listed, the numbers 2 and 3 are both refused.
        writeLe32(bad.data() + scriptListRecordsOffset, number);
        EXPECT_EQ(parseWith(parseScriptList, bad), 901030) << number;
    }
    // A count the file cannot hold is refused before anything is allocated for it.
    Bytes huge = list;
    // A count near 2^32 must be refused by a size check, before any table of that length is
    // allocated.
    writeLe32(huge.data() + scriptListCountOffset, 0xFFFFFFF0u);
    EXPECT_EQ(parseWith(parseScriptList, huge), 104010);
}

// ---- mvv.mbn ----

struct Definition {
    // One mvv.mbn record. Only the value field matching valueType is written by definitionFile.
    uint8_t scope;
    uint16_t scriptNo;
    uint16_t variable;
    uint8_t valueType;
    std::vector<uint32_t> dims;
    int64_t integer = 0;
    double real = 0;
    Code text = {};
};

Bytes definitionFile(const std::vector<Definition>& defs)
{
    Bytes b(8, 0);
    appendLe16(b, uint16_t(defs.size()));
    for (const Definition& d : defs) {
        b.push_back(d.scope);
        // The kind byte is always 2, and the creation test expects kind 2 on the variable.
        b.push_back(2);  // kind byte
        appendLe16(b, d.scriptNo);
        appendLe16(b, d.variable);
        b.push_back(d.valueType);
        b.push_back(uint8_t(d.dims.size()));
        for (uint32_t n : d.dims)
            appendLe32(b, n);
        if (d.valueType == valueTypeInteger) {
            appendLe64(b, uint64_t(d.integer));
        } else if (d.valueType == valueTypeReal) {
            Bytes r(8);
            writeLeDouble(r.data(), d.real);
            b.insert(b.end(), r.begin(), r.end());
        } else {
            // The text value is written as its expression bytes with a 16-bit length, so the "ab"
            // + "cd" definition is evaluated at creation into "abcd".
            appendLe16(b, uint16_t(d.text.size()));
            b.insert(b.end(), d.text.bytes.begin(), d.text.bytes.end());
        }
    }
    return b;
}

TEST_F(ScriptFilesTest, VariableDefinitionsCreateGlobals)
{
    // The {2, 3} dimensions give 6 elements, each set to 5. The scopeScript record for script 1 is
    // kept until that script is parsed.
    Bytes defs = definitionFile({
        {scopeGlobal, 0, 1000, valueTypeInteger, {2, 3}, 5},
        {scopeGlobalOther, 0, 1001, valueTypeReal, {}, 0, 2.5},
        {scopeGlobal, 0, 1002, valueTypeText, {4}, 0, 0, Code().text("ab").text("cd").op('+')},
        {scopeScript, 1, 1003, valueTypeInteger, {}, 9},
    });
    ASSERT_EQ(parseWith(parseVariableDefinitions, defs), 0);
    ASSERT_EQ(createGlobalVariables(), 0);
    ASSERT_NE(findUserVariable(1000), nullptr);
    EXPECT_EQ(findUserVariable(1000)->elementCount, 6);
    EXPECT_EQ(findUserVariable(1000)->integers[5], 5);
    EXPECT_EQ(findUserVariable(1000)->kind, 2);
    EXPECT_DOUBLE_EQ(findUserVariable(1001)->reals[0], 2.5);
    EXPECT_STREQ(getStringElement(1002, 3), "abcd");
    // Scope 2 belongs to its script and waits for it to load.
    EXPECT_EQ(findUserVariable(1003), nullptr);
    // Parsing script 1 is what creates its scoped variable 1003 with the value 9.
    ASSERT_EQ(parse(1, {endInstruction()}), 0);
    ASSERT_NE(findUserVariable(1003), nullptr);
    EXPECT_EQ(findUserVariable(1003)->integers[0], 9);
    expectEveryCutRejected(parseVariableDefinitions, defs);
}

TEST_F(ScriptFilesTest, VariableDefinitionsRejected)
{
    EXPECT_EQ(parseWith(parseVariableDefinitions, definitionFile({{scopeGlobal, 0, 1200, valueTypeInteger, {}}})),
              900070);
    // Nine dimensions and a value type of 4 are both refused at parse time.
    EXPECT_EQ(parseWith(parseVariableDefinitions,
                        definitionFile({{scopeGlobal, 0, 1000, valueTypeInteger, {1, 1, 1, 1, 1, 1, 1, 1, 1}}})),
              104010);
    EXPECT_EQ(parseWith(parseVariableDefinitions, definitionFile({{scopeGlobal, 0, 1000, 4, {}}})), 104010);
    // Element-count limits are the creation's (2000 x 2001 is above 4,000,000).
    ASSERT_EQ(parseWith(parseVariableDefinitions,
                        definitionFile({{scopeGlobal, 0, 1000, valueTypeInteger, {2000, 2001}}})),
              0);
    resetReports();
    EXPECT_NE(createGlobalVariables(), 0);
    EXPECT_EQ(firstMessage(), 101100);
}

// ---- mvl.mbn ----

TEST_F(ScriptFilesTest, LabelTable)
{
    // Each label holds a name, instruction, script, block depth and loop depth. The 40 padding
    // labels give the table 43 entries to search.
    std::vector<Label> list = {{"SYSTEM_START", 0, 0}, {"loop", 3, 0, 1, 2}, {"other", 1, 1}};
    for (int k = 0; k < 40; ++k)
        list.push_back({"L" + std::to_string(k), uint32_t(k), 2});
    Bytes table = labelTableFile(list);
    ASSERT_EQ(parseWith(parseLabelTable, table), 0);
    EXPECT_EQ(labelCount, list.size());
    for (const Label& l : list) {
        int k = findLabel(l.name.data(), l.name.size());
        ASSERT_GE(k, 0) << l.name;
        EXPECT_EQ(labels[k].instruction, l.instruction);
        EXPECT_EQ(labels[k].scriptNo, l.scriptNo);
        EXPECT_EQ(labels[k].blockDepth, l.blockDepth);
        EXPECT_EQ(labels[k].loopDepth, l.loopDepth);
    }
    EXPECT_EQ(findLabel("missing", 7), -1);
    // "loo" is a prefix of "loop" and still misses, so a lookup must match the full length.
    EXPECT_EQ(findLabel("loo", 3), -1);
    expectEveryCutRejected(parseLabelTable, table);

    Bytes badBucket = table;
    // Points bucket 7 one past the last label index, which must be refused instead of read.
    writeLe32(badBucket.data() + labelTableBucketsOffset + 4 * 7, uint32_t(list.size() + 1));
    EXPECT_EQ(parseWith(parseLabelTable, badBucket), 104010);
    // The depths index 64-entry stacks.
    EXPECT_EQ(parseWith(parseLabelTable, labelTableFile({{"deep", 0, 0, 64, 0}})), 104010);
}

// ---- scripts ----

Instruction jumpTo(const char* label) { return {slotJump, {{0, exprKindIntegerText, Code().text(label)}}}; }

TEST_F(ScriptFilesTest, ScriptLoadsOnceAndBindsItsInstructions)
{
    memoryFiles().files["mvbin\\mvt00001.mbn"] =
        scriptFile({{waitSlot, {{0, exprKindInteger, Code().i8(2)}}, 0, 10},
                    {16, {}, 0x1234, 11},
                    {slotReturn, {}, 0, 12}});
    compiledFileSource = memoryFileSource;
    EXPECT_EQ(loadScript(1), 1);
    EXPECT_EQ(loadScript(1), 1);
    // The second loadScript(1) returns 1 without reading the file again.
    EXPECT_EQ(memoryFiles().reads["mvbin\\mvt00001.mbn"], 1);

    const LoadedScript* s = loadedScript(1);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->instructionCount, 3u);
    // Array 0 holds the pause gate. Array 1 holds the bound handler of each slot, with
    // cmdUnassigned for slot 16, and a non-null guard after the three instructions.
    EXPECT_EQ(s->handlerArrays[0][0], pauseGate);
    EXPECT_EQ(s->handlerArrays[1][0], commandTable[waitSlot]);
    EXPECT_EQ(s->handlerArrays[1][1], cmdUnassigned);
    EXPECT_NE(s->handlerArrays[1][3], nullptr);  // the guard past the end
    EXPECT_EQ(s->info[1], 0x1234);
    EXPECT_EQ(s->argCounts[0], 1);
    EXPECT_EQ(s->argRecords[0]->kind, exprKindInteger);
    EXPECT_EQ(evaluateInteger(s->argRecords[0]->kind, s->expressions + s->argRecords[0]->offset,
                              s->argRecords[0]->length),
              2);

    // Positions the task at instruction 1 of script 1, so the current slot is 16 and the source
    // line is 11.
    runAt(1, 1);
    EXPECT_EQ(scriptSourceLine(task, 1), 11);
    EXPECT_EQ(scriptSourceLine(task, 3), 1);
    EXPECT_EQ(currentInstructionSlot(), 16);
    // A report while the instruction runs is framed with the script's name and line.
    reportAtPlain(900030, 1);
    EXPECT_STREQ(lastReportLocation().file, "second.txt");
    EXPECT_EQ(lastReportLocation().line, 11);

    // Number 7 lies past the list, while number 2 is listed but has no file, and only the missing
    // file raises a message here.
    EXPECT_EQ(loadScript(7), 0);  // beyond the script list
    resetReports();
    EXPECT_EQ(loadScript(2), 0);  // not there
    EXPECT_EQ(firstMessage(), 104060);
}

TEST_F(ScriptFilesTest, ScriptKeyDescrambles)
{
    const ScriptKey other = {0x01, 0x80, 0xFE, 0x33};
    Bytes file = scriptFile({{waitSlot, {{1, exprKindInteger, Code().i32(123456)}}, 0, 77}, endInstruction()}, other);
    // The key must be set before parseScript, which descrambles with the global scriptKey, so the
    // slot, line and 123456 read back in plain form.
    scriptKey = other;
    ASSERT_EQ(parseScript(0, mallocCopy(file), file.size(), "script"), 0);
    const LoadedScript* s = loadedScript(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->slots[0], waitSlot);
    EXPECT_EQ(s->lines[0], 77u);
    EXPECT_EQ(evaluateInteger(exprKindInteger, s->expressions + s->argRecords[0]->offset, s->argRecords[0]->length),
              123456);
}

TEST_F(ScriptFilesTest, LabelsAreResolvedWhenConstant)
{
    std::vector<Label> list = {{"first", 0, 0}, {"target", 2, 0}, {"far", 1, 0}};
    for (int k = 0; k < 20; ++k)
        list.push_back({"pad" + std::to_string(k), 0, 0});
    Bytes table = labelTableFile(list);
    ASSERT_EQ(parseWith(parseLabelTable, table), 0);
    int target = findLabel("target", 6);
    ASSERT_GT(target, 0);
    makeStringVariable(1000, {}, "target");
    // A constant jump, a jump through a variable, a call whose label is built by "tar" + "get",
    // and a jump to an unknown label.
    ASSERT_EQ(parse(0, {jumpTo("target"),
                        {slotJump, {{0, exprKindIntegerText, Code().var(1000)}}},
                        {slotCall, {{0, exprKindIntegerText, Code().text("tar").text("get").op('+')},
                                    {1, exprKindInteger, Code().i8(4), assignAdd}}},
                        jumpTo("nowhere")}),
              0);
    const LoadedScript* s = loadedScript(0);
    // A resolved constant label is stored in the length as resolvedLabelBase plus the label's
    // index.
    EXPECT_EQ(s->argRecords[0][0].length, scriptfile::resolvedLabelBase + uint32_t(target));
    EXPECT_LT(s->argRecords[1][0].length, scriptfile::resolvedLabelBase);  // read from a variable
    // For the call, the resolved index is split across the kind and op bytes, and the second
    // argument keeps its own bytes.
    EXPECT_EQ(s->argRecords[2][0].kind | s->argRecords[2][0].op << 8, target);
    EXPECT_EQ(s->argRecords[2][1].kind, exprKindInteger);  // other arguments keep their bytes
    EXPECT_EQ(s->argRecords[2][1].op, assignAdd);
    // An unknown label stays unresolved without any message. It is left for run time.
    EXPECT_LT(s->argRecords[3][0].length, scriptfile::resolvedLabelBase);  // missing: not an error
    EXPECT_EQ(firstMessage(), 0);
    // Back in run mode: variables read again.
    EXPECT_EQ(evalText(Code().var(1000)), "target");
}

struct BadScript {
    const char* name;
    std::function<Bytes()> build;
};

TEST_F(ScriptFilesTest, MalformedScriptsAreRefused)
{
    ASSERT_EQ(parseWith(parseLabelTable, labelTableFile({{"late", 5, 0}})), 0);
    // Overwrites one 32-bit header field of an otherwise valid script.
    auto withHeader = [](std::vector<Instruction> ins, size_t offset, uint32_t value) {
        Bytes b = scriptFile(ins);
        writeLe32(b.data() + offset, value);
        return b;
    };
    // Writes a plain byte into the instruction area, XORed with the default key byte at the same
    // position mod 4, so the parser sees the plain value after descrambling.
    auto scrambledByte = [](std::vector<Instruction> ins, size_t at, uint8_t plain) {
        Bytes b = scriptFile(ins);
        b[scriptfile::headerSize + at] = plain ^ defaultScriptKey[at & 3];
        return b;
    };
    const std::vector<Instruction> ok = {endInstruction()};
    const BadScript cases[] = {
        {"no instructions", [] { return scriptFile({}); }},
        {"slot 121", [&] { return scrambledByte(ok, 0, 121); }},
        {"a byte after the areas", [&] { Bytes b = scriptFile(ok); b.push_back(0); return b; }},
        {"instruction area size", [&] { return withHeader({endInstruction(), endInstruction()}, scriptfile::instructionAreaSize, 4); }},
        {"line table size", [&] { return withHeader(ok, scriptfile::lineTableSize, 8); }},
        {"argument count beyond the area", [&] { return scrambledByte(ok, 1, 1); }},
        {"argument id not declared",
         [] { return scriptFile({{waitSlot, {{2, exprKindInteger, Code().i8(1)}}}, endInstruction()}); }},
        {"expression past its area",
         [] {
             Argument a{0, exprKindInteger, Code().i8(1)};
             a.length = 5;
             return scriptFile({{waitSlot, {a}}, endInstruction()});
         }},
        {"expression offset past its area",
         [] {
             Argument a{0, exprKindInteger, Code().i8(1)};
             a.offset = 1000;
             return scriptFile({{waitSlot, {a}}, endInstruction()});
         }},
        {"last instruction goes on", [] { return scriptFile({{waitSlot, {}}}); }},
        {"task end naming another task",
         [] { return scriptFile({{slotTaskEnd, {{0, exprKindIntegerText, Code().text("t")}}}}); }},
        {"branch target past the end",
         [] {
             Argument target{1, 0, Code()};
             target.length = 2;
             return scriptFile({{slotIf, {{0, exprKindInteger, Code().i8(1)}, target}}, endInstruction()});
         }},
        {"label past the end of its script", [] { return scriptFile({{slotElse, {}}}); }},
    };
    for (const BadScript& c : cases) {
        resetReports();
        Bytes file = c.build();
        // The label "late" points to instruction 5 of script 0, so that case must be parsed as
        // script 0. Every other case uses script 1.
        uint32_t n = std::string(c.name) == "label past the end of its script" ? 0 : 1;
        EXPECT_NE(parseScript(n, mallocCopy(file), file.size(), "mvbin\\mvt00001.mbn"), 0) << c.name;
        EXPECT_EQ(firstMessage(), 104010) << c.name;
        // A refused file must leave no partly loaded script behind.
        EXPECT_EQ(loadedScript(n), nullptr) << c.name;
    }
    resetReports();
    Bytes good = scriptFile({{slotIf, {{0, exprKindInteger, Code().i8(1)}, {1, 0, Code()}, {2, 0, Code()}}},
                             {slotElse, {}}});
    EXPECT_EQ(parseScript(1, mallocCopy(good), good.size(), "good"), 0);
    // The same bytes that load as script 1 are refused as script 5, with a different message from
    // the byte checks above.
    EXPECT_EQ(parseScript(5, mallocCopy(good), good.size(), "good"), -1);
    EXPECT_EQ(firstMessage(), 901030);
}

TEST_F(ScriptFilesTest, EveryCutOfAScriptIsRefused)
{
    Bytes whole = scriptFile({{waitSlot, {{0, exprKindInteger, Code().i8(2)}, {1, exprKindInteger, Code().i32(5)}}},
                              jumpTo("x")});
    // Steps through every length, because scripts are short and each byte of the header and areas
    // needs to be covered.
    for (size_t n = 0; n < whole.size(); ++n) {
        resetReports();
        EXPECT_NE(parseScript(2, mallocCopy(Bytes(whole.begin(), whole.begin() + long(n))), n, "cut"), 0) << n;
    }
    EXPECT_EQ(parseScript(2, mallocCopy(whole), whole.size(), "whole"), 0);
}

TEST_F(ScriptFilesTest, SystemScriptsStartTheSystemTask)
{
    TaskRootScope roots;
    MemoryFiles& m = memoryFiles();
    m.files["mvbin\\mve.mbn"] = messageFile(1, 1);
    m.files["mvbin\\mvc.mbn"] = catalogueFile();
    m.files["mvbin\\mvt.mbn"] = variableTableFile(1100);
    m.files["mvbin\\mvt_list.mbn"] = scriptListFile({"main.txt", "boot.txt"});
    m.files["mvbin\\mvv.mbn"] = definitionFile({{scopeGlobal, 0, 1000, valueTypeInteger, {}, 3}});
    // The start label points to instruction 1 of script 1 with depths 2 and 3, and the test
    // expects all four copied into the SYSTEM task record.
    m.files["mvbin\\mvl.mbn"] = labelTableFile({{"SYSTEM_START", 1, 1, 2, 3}});
    m.files["mvbin\\mvt00001.mbn"] = scriptFile({{51, {}}, {51, {}}, endInstruction()});
    ASSERT_EQ(loadSystemScripts(), 0);
    EXPECT_EQ(firstMessage(), 0);
    auto* system = static_cast<TaskRecord*>(findChild(taskRoot, "SYSTEM", 6, findLeaf)->record);
    EXPECT_EQ(system->scriptNo, 1);
    EXPECT_EQ(system->pc, 1u);
    EXPECT_EQ(system->blockDepth, 2);
    EXPECT_EQ(system->loopDepth, 3);
    // The task shares the loaded script's line table and does not keep its own copy.
    EXPECT_EQ(system->lines, loadedScript(1)->lines);
    EXPECT_EQ(findUserVariable(1000)->integers[0], 3);

    // Without the start label the start fails with a message.
    m.files["mvbin\\mvl.mbn"] = labelTableFile({{"OTHER", 1, 1}});
    resetReports();
    EXPECT_NE(loadSystemScripts(), 0);
    EXPECT_EQ(firstMessage(), 108180);
}

}  // namespace
