// The script compiler: block and loop commands with their jump targets, label
// depths, the label table's hashes and buckets, calls and returns, message text,
// assignments and commands, and diagnostics that go on past the first error.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "formats/command_slots.h"
#include "formats/expression_code.h"
#include "formats/hash.h"
#include "formats/script_file_layout.h"
#include "tests/tools/tool_test_support.h"
#include "tools/compiled_files.h"

namespace {

// In C++20 a u8 literal has type const char8_t[], so the cast lets UTF-8 source text, Japanese
// included, go into std::string and the char-based compiler inputs unchanged.
#define UTF8(text) reinterpret_cast<const char*>(u8##text)

// Every body compiles after four declarations and the entry label, so the body's statements start
// at instruction 0 and the declared variables take the first automatic numbers in order; a is 1000
// and grid 1001, which the dumps below show as the bytes e803 and e903.
std::string withEntry(const std::string& body) { return "int a\nint grid[3, 4]\nstr s\nreal r\nSYSTEM_START:\n" + body; }

// The body becomes the only script, main.mvs, so script 0 is its compiled file.
BuildResult build(const std::string& body) { return buildScripts({{"main.mvs", withEntry(body)}}); }

// slot, then the length field of each record (jump targets live there).
std::string shape(const Instruction& ins)
{
    // Renders one instruction as its slot number and, only when it has records, their id:length
    // pairs in brackets; a bare 48 is an end with no records, while 44[0:6 1:0 2:1] is an if with
    // three.
    std::string out = std::to_string(ins.slot);
    if (!ins.args.empty()) {
        out += "[";
        for (size_t i = 0; i < ins.args.size(); ++i)
            out += (i ? " " : "") + std::to_string(ins.args[i].id) + ":" + std::to_string(ins.args[i].length);
        out += "]";
    }
    return out;
}

// Joins the shapes from index from to the end with single spaces; the default of 0 covers the
// whole script, its closing return included.
std::string shapes(const ScriptFileView& view, size_t from = 0)
{
    std::string out;
    for (size_t i = from; i < view.instructions.size(); ++i)
        out += (out.empty() ? "" : " ") + shape(view.instructions[i]);
    return out;
}

// Keeps errors only, one per line as line:column message, so a test can search for each expected
// text with find whatever the order and whatever warnings were also raised.
std::string errorsText(const Diagnostics& d)
{
    std::string out;
    for (const Diagnostic& i : d.items)
        if (!i.warning)
            out += std::to_string(i.pos.line) + ":" + std::to_string(i.pos.column) + " " + i.message + "\n";
    return out;
}

// One source body and the exact shape string its compiled script must give.
struct BlockCase {
    const char* body;
    const char* shapes;  // slot[id:length ...] per instruction; conditions' lengths are their code sizes
};

// if: 44 [condition, false branch or 0, end]; elif: 45 then 11 [condition, next false
// branch or 0]; else: 45; end: 48 / 58; loop: 55 [count, end]; while: 55 -1, 44 with
// the negated test, 56, 48; every script ends with 79.
const BlockCase blockCases[] = {
    {"if a\nend\n", "44[0:6 1:0 2:1] 48 79"},
    {"if a\n a = 1\nelse\n a = 2\nend\n", "44[0:6 1:3 2:4] 53[0:6 1:4] 45 53[0:6 1:4] 48 79"},
    {"if a == 1\n a = 2\nelif a == 2\n a = 3\nelse\n a = 4\nend\n",
     "44[0:13 1:3 2:7] 53[0:6 1:4] 45 11[0:13 1:6] 53[0:6 1:4] 45 53[0:6 1:4] 48 79"},
    {"if a == 1\nelif a == 2\nelif a == 3\nend\n", "44[0:13 1:2 2:5] 45 11[0:13 1:4] 45 11[0:13 1:0] 48 79"},
    {"loop 3\n break\n continue\nend\n", "55[0:4 1:3] 56 57 58 79"},
    {"loop\n loop a\n  break 2\n end\nend\n", "55[0:4 1:4] 55[0:6 1:3] 56[0:4] 58 58 79"},
    {"while a < 3\n a += 1\nend\n", "55[0:4 1:5] 44[0:20 1:0 2:3] 56 48 53[0:6 1:4] 58 79"},
    {"if a\n if a\n  leave 2\n  retest\n end\nend\n", "44[0:6 1:0 2:5] 44[0:6 1:0 2:4] 46[0:4] 47 48 48 79"},
};

// Each case is built on its own, so indices restart at 0. Trace for if/else: the if is 0, a = 1 is
// 1, else is 2, a = 2 is 3 and end is 4, so the if's records read false branch 3 and end 4 (1:3
// 2:4). With no else, as in the first case, the false branch is 0 and the end is 1.
TEST(ScriptCompiler, BlocksAndLoopsWriteTheirJumpTargets)
{
    for (const BlockCase& c : blockCases) {
        BuildResult b = build(c.body);
        ASSERT_TRUE(b.ok) << c.body << "\n" << b.diag.text();
        EXPECT_EQ(shapes(scriptOf(b, 0)), c.shapes) << c.body;
    }
}

// As the table shows for while, the 55 comes first, so the 44 holding the test is instruction 1.
TEST(ScriptCompiler, WhileTestsTheNegatedCondition)
{
    BuildResult b = build("while a < 3\nend\n");
    ASSERT_TRUE(b.ok) << b.diag.text();
    ScriptFileView v = scriptOf(b, 0);
    const ArgRecord& test = v.instructions[1].args[0];
    // The record's offset and length cut the condition's byte code out of the expression area that
    // all records share, so the dump is exactly what will be evaluated.
    std::vector<uint8_t> code(v.expressions.begin() + test.offset, v.expressions.begin() + test.offset + test.length);
    EXPECT_EQ(byteCodeText(code), "H 0300 00e803 | B 0100 03 | < 0000 | B 0100 00 | = 0000");
}

TEST(ScriptCompiler, LabelsRecordTheirBlockAndLoopDepths)
{
    // Trace: SYSTEM_START and top come before any instruction, so 0; the loop is 0, so inLoop is 1
    // at loop depth 1; the if is 1, so deep is 2 inside both; a = 1 is 2 and the if's end is 3, so
    // after is 4 with only the loop open; the loop's end is 4, so last is 5 at depth 0. A label
    // takes the index of the instruction after it.
    BuildResult b = build("top:\nloop 2\n inLoop:\n if a\n  deep:\n  a = 1\n end\n after:\nend\nlast:\n");
    ASSERT_TRUE(b.ok) << b.diag.text();
    // The names here are unique, so keying by name loses nothing.
    std::map<std::string, LabelEntry> byName;
    for (const LabelEntry& l : b.out.compiled.labels)
        byName[l.name] = l;
    struct Expect {
        const char* name;
        uint32_t instruction;
        uint8_t block, loop;
    } expected[] = {{"SYSTEM_START", 0, 0, 0}, {"top", 0, 0, 0}, {"inLoop", 1, 0, 1}, {"deep", 2, 1, 1},
                    {"after", 4, 0, 1}, {"last", 5, 0, 0}};
    for (const Expect& e : expected) {
        ASSERT_TRUE(byName.count(e.name)) << e.name;
        const LabelEntry& l = byName[e.name];
        EXPECT_EQ(l.instruction, e.instruction) << e.name;
        EXPECT_EQ(l.blockDepth, e.block) << e.name;
        EXPECT_EQ(l.loopDepth, e.loop) << e.name;
    }
}

// The runtime's lookup: start at the bucket of the name's hash and scan on.
int findInTable(const LabelTableView& t, const std::string& name)
{
    LabelHash h = labelHash(name.data(), name.size());
    for (size_t i = h.bucket == 0 ? 0 : t.buckets[h.bucket]; i < t.labels.size(); ++i)
        if (t.hashes[i] == h.hash && t.labels[i].name == name)
            return int(i);
    return -1;
}

TEST(ScriptCompiler, LabelTableUsesTheLabelHashAndItsBuckets)
{
    std::string body;
    std::vector<std::string> names;
    // Names numbered in steps of 7919 spread the hashes over many buckets; with SYSTEM_START from
    // the prefix and the Japanese label, the table must hold 602 entries.
    for (int i = 0; i < 600; ++i) {
        names.push_back("label_" + std::to_string(i * 7919));
        body += names.back() + ":\n";
    }
    names.push_back("SYSTEM_START");
    // The label is written in the UTF-8 source but stored in CP932, so the lookup list carries the
    // converted bytes.
    body += std::string(UTF8("日本語のラベル:\n"));
    names.push_back("\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x89\x83\x78\x83\x8B");  // the same name in CP932
    BuildResult b = build(body);
    ASSERT_TRUE(b.ok) << b.diag.text();
    LabelTableView table;
    std::string error;
    ASSERT_TRUE(readLabelTable(b.file("mvbin\\mvl.mbn")->bytes, table, error)) << error;
    ASSERT_EQ(table.labels.size(), names.size());
    // Each stored hash must equal labelHash of its stored name, and hashes must never decrease
    // along the table; the bucket start points depend on that order.
    for (size_t i = 0; i < table.labels.size(); ++i) {
        LabelHash h = labelHash(table.labels[i].name.data(), table.labels[i].name.size());
        EXPECT_EQ(table.hashes[i], h.hash);
        if (i > 0) {
            EXPECT_LE(table.hashes[i - 1], table.hashes[i]) << "sorted by hash";
        }
    }
    // Every bucket entry is the first label of that bucket or later.
    for (size_t k = 0; k < 256; ++k) {
        size_t first = std::find_if(table.hashes.begin(), table.hashes.end(), [&](uint32_t h) { return (h >> 24) >= k; }) -
                       table.hashes.begin();
        EXPECT_EQ(table.buckets[k], first) << "bucket " << k;
    }
    // Every name, the CP932 one included, must be found by the same scan the runtime uses.
    for (const std::string& n : names) {
        int at = findInTable(table, n);
        ASSERT_GE(at, 0) << n;
        EXPECT_EQ(table.labels[size_t(at)].name, n);
    }
    // The names are label_ followed by multiples of 7919, so label_1 is absent; the scan runs to
    // the end and gives -1.
    EXPECT_EQ(findInTable(table, "label_1"), -1);
}

TEST(ScriptCompiler, CallAndReturnSortValuesIntoTheirSlots)
{
    // The call passes the integers 1, a and int(r), the reals 2.5 and real(a) and the text "x".
    // Ids keep source order but count each type on its own: after the record with id 0, integers
    // are 1, 2, 3, reals 17, 18 and the text 33. The return counts from 0, 16 and 32: s is 32, a 0
    // and r 16.
    BuildResult b = build("call sub(1, 2.5, \"x\", a, real(a), int(r))\nsub:\nreturn s, a, r\n");
    ASSERT_TRUE(b.ok) << b.diag.text();
    ScriptFileView v = scriptOf(b, 0);
    const Instruction& call = v.instructions[0];
    EXPECT_EQ(call.slot, slotCall);
    std::vector<int> ids;
    for (const ArgRecord& a : call.args)
        ids.push_back(a.id);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 17, 33, 2, 18, 3}));
    unsigned ints, reals, texts;
    // The call's info word carries the per-type counts: 3 integers, 2 reals, 1 text.
    unpackValueCounts(call.info, ints, reals, texts);
    EXPECT_EQ(ints, 3u);
    EXPECT_EQ(reals, 2u);
    EXPECT_EQ(texts, 1u);
    const Instruction& ret = v.instructions[1];
    ids.clear();
    for (const ArgRecord& a : ret.args)
        ids.push_back(a.id);
    EXPECT_EQ(ids, (std::vector<int>{32, 0, 16}));
}

TEST(ScriptCompiler, ValueCountsPackIntoTheInfoWord)
{
    // The first case shows the plain layout: integers shifted by 3, reals by 9, texts by 14. The
    // next two show that a count of 16 is not stored as 16 shifted into its field, so the round
    // trip below, over 0 to 16 integers and reals and texts in steps of 4, is what pins the
    // encoding down.
    EXPECT_EQ(packValueCounts(2, 1, 1), 2 << 3 | 1 << 9 | 1 << 14);
    EXPECT_EQ(packValueCounts(0, 16, 0), 4);
    EXPECT_EQ(packValueCounts(16, 7, 16), 16 << 3 | 16 << 9 | 1 | 3 << 14);
    for (unsigned i = 0; i <= 16; ++i)
        for (unsigned r = 0; r <= 16; ++r)
            for (unsigned t = 0; t <= 16; t += 4) {
                unsigned i2, r2, t2;
                unpackValueCounts(packValueCounts(i, r, t), i2, r2, t2);
                ASSERT_EQ(i2, i);
                ASSERT_EQ(r2, r);
                ASSERT_EQ(t2, t);
            }
}

TEST(ScriptCompiler, MessageLinesBecomeTextCommands)
{
    // The two > lines form one message and the blank line ends it; the next > line starts a
    // second, which the following text line ends; text with textend makes the third.
    BuildResult b = build(UTF8("> こんにちは {a}!\n> {s}\n\n> 二つ目\ntext \"raw\"\ntextend\n"));
    ASSERT_TRUE(b.ok) << b.diag.text();
    ScriptFileView v = scriptOf(b, 0);
    // Reads a text record's bytes straight out of the expression area: they are literal CP932
    // text, not byte code.
    auto textOf = [&](const Instruction& ins) {
        const ArgRecord& a = ins.args[0];
        return std::string(v.expressions.begin() + a.offset, v.expressions.begin() + a.offset + a.length);
    };
    std::vector<std::string> got;
    for (const Instruction& ins : v.instructions) {
        if (ins.slot == slotText)
            got.push_back("text:" + textOf(ins));
        else if (ins.slot == slotTextValue)
            got.push_back("value kind " + std::to_string(ins.args[0].kind));
        else if (ins.slot == slotTextEnd)
            got.push_back("end " + std::to_string(ins.args[0].id) + "/" + std::to_string(ins.args[0].length));
    }
    // Interpolations become value records between text pieces, kind 1 for the integer a and 3 for
    // the text s; a line break inside a message becomes a text record holding a newline, and the
    // length of each end record counts the messages 1, 2, 3.
    std::vector<std::string> expected = {
        "text:\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD ", "value kind 1", "text:!", "text:\n", "value kind 3", "end 0/1",
        "text:\x93\xF1\x82\xC2\x96\xDA", "end 0/2", "text:raw", "end 0/3"};
    EXPECT_EQ(got, expected);
}

TEST(ScriptCompiler, AssignmentsCarryTheirOperator)
{
    BuildResult b = build("a = 1\na += 1\na -= 1\na *= 1\na /= 1\na %= 1\na &= 1\na |= 1\na ^= 1\ngrid = 7\ns += a\n"
                          "r = a / 2\n$indirectInt[`a] = 3\n");
    ASSERT_TRUE(b.ok) << b.diag.text();
    ScriptFileView v = scriptOf(b, 0);
    // The nine operators =, +=, -=, *=, /=, %=, &=, |=, ^= fill instructions 0 to 8 in that order,
    // and each target record must carry op 0 to 8 to match.
    for (uint8_t op = 0; op <= 8; ++op)
        EXPECT_EQ(v.instructions[op].args[0].op, op);
    // Dumps a record's byte code; in an assignment args[0] is the target and args[1] the value.
    auto code = [&](const ArgRecord& a) {
        return byteCodeText(std::vector<uint8_t>(v.expressions.begin() + a.offset, v.expressions.begin() + a.offset + a.length));
    };
    EXPECT_EQ(code(v.instructions[9].args[0]), "v 0300 00e903") << "a whole array is named with v";
    EXPECT_EQ(code(v.instructions[10].args[1]), "H 0300 00e803 | s 0000") << "a number appended to a text";
    EXPECT_EQ(v.instructions[10].args[1].kind, exprKindIntegerText);
    EXPECT_EQ(v.instructions[11].args[1].kind, exprKindInteger) << "integer arithmetic, stored as a real";
    // The indirect target $indirectInt[`a] goes into the target record as code rather than as a
    // plain variable number.
    EXPECT_EQ(code(v.instructions[12].args[0]), "V 0300 003200 | H 0300 01e803 | ) 0000");
}

TEST(ScriptCompiler, CommandsTakeNamedArguments)
{
    // Arguments may come in any order, take an operator (order += 5 gives op 1, the same number as
    // +=) or stand alone as a flag such as restart; label names worker, which is defined only
    // later in the script.
    BuildResult b = build("task name = \"t\" + str(a), label = \"worker\", order += 5, restart\n"
                          "variable variable = grid[a, 2, 3], value = 1\nwait frames = r\nworker:\n");
    ASSERT_TRUE(b.ok) << b.diag.text();
    ScriptFileView v = scriptOf(b, 0);
    const Instruction& task = v.instructions[0];
    EXPECT_EQ(task.slot, slotTask);
    ASSERT_EQ(task.args.size(), 4u);
    EXPECT_EQ(task.args[0].id, 0);
    EXPECT_EQ(task.args[0].kind, exprKindIntegerText);
    EXPECT_EQ(task.args[1].id, 34);
    EXPECT_EQ(task.args[2].id, 3);
    EXPECT_EQ(task.args[2].op, 1);
    EXPECT_EQ(task.args[3].id, 37);
    const Instruction& create = v.instructions[1];
    EXPECT_EQ(create.slot, slotVariable);
    // The target record names grid and then the new sizes a, 2 and 3, although grid was declared
    // with two sizes.
    const ArgRecord& def = create.args[0];
    EXPECT_EQ(byteCodeText(std::vector<uint8_t>(v.expressions.begin() + def.offset, v.expressions.begin() + def.offset + def.length)),
              "V 0300 00e903 | H 0300 00e803 | B 0100 02 | B 0100 03 | ) 0000")
        << "new sizes in the bracket, any count";
    EXPECT_EQ(v.instructions[2].args[0].kind, exprKindReal) << "a real for an integer argument is cut by the evaluator";
}

TEST(ScriptCompiler, ScriptsEndWithAReturnAtTheLastLine)
{
    BuildResult b = buildScripts({{"main.mvs", "SYSTEM_START:\n  goto SYSTEM_START\n\n"}});
    ASSERT_TRUE(b.ok) << b.diag.text();
    ScriptFileView v = scriptOf(b, 0);
    ASSERT_EQ(v.instructions.size(), 2u);
    EXPECT_EQ(v.instructions[1].slot, slotReturn);
    EXPECT_TRUE(v.instructions[1].args.empty());
    EXPECT_EQ(v.instructions[1].line, 3u);
}

TEST(ScriptCompiler, ScriptAreasAreScrambledWithTheKey)
{
    // a = 1 plus the closing return gives two instructions, and both the instruction area and the
    // line table are 8 bytes.
    BuildResult b = build("a = 1\n");
    ASSERT_TRUE(b.ok);
    const std::vector<uint8_t>& file = b.file("mvbin\\mvt00000.mbn")->bytes;
    ASSERT_GT(file.size(), scriptfile::headerSize + 4);
    uint32_t count = readLe32(&file[scriptfile::instructionCount]);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(readLe32(&file[scriptfile::instructionAreaSize]), 8u);
    EXPECT_EQ(readLe32(&file[scriptfile::lineTableSize]), 8u);
    // The first instruction is the assignment: slot 53, two arguments, info 0.
    const uint8_t plain[4] = {53, 2, 0, 0};
    // The key is applied byte by byte from the start of the instruction area, so the plain first
    // four bytes XOR the key's first four must equal what the file holds.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(file[scriptfile::headerSize + k], plain[k] ^ defaultScriptKey[k]);
}

TEST(ScriptCompiler, VariablesAreNumberedAndDefined)
{
    // Only declarations without at get automatic numbers, counting across files: first 1000, name
    // 1001, grid 1002, while speed keeps 2000. The file lists definitions by number, so speed
    // comes last although it was declared second.
    BuildResult b = buildScripts({{"a.mvs", "int first = -2\nkeep kind 3 real speed = 1.5 at 2000\nSYSTEM_START:\n"},
                                  {"b.mvs", "local str name = \"x\" + str($formatVersion)\nint grid[2, 3]\n"}});
    ASSERT_TRUE(b.ok) << b.diag.text();
    std::vector<VariableDefinition> vars;
    std::string error;
    ASSERT_TRUE(readVariableDefinitions(b.file("mvbin\\mvv.mbn")->bytes, vars, error)) << error;
    ASSERT_EQ(vars.size(), 4u);
    EXPECT_EQ(vars[0].number, 1000);
    EXPECT_EQ(vars[0].integer, -2);
    EXPECT_EQ(vars[1].number, 1001);  // name, local to script 1
    // local gives scope 2 and an owner equal to the script's index, 1 for b.mvs; keep gives scope
    // 3.
    EXPECT_EQ(vars[1].scope, 2);
    EXPECT_EQ(vars[1].owner, 1);
    EXPECT_EQ(byteCodeText(vars[1].text), "M 0300 227822 | H 0300 006c00 | s 0000 | + 0000");
    EXPECT_EQ(vars[2].number, 1002);
    EXPECT_EQ(vars[2].dims, (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(vars[3].number, 2000);
    EXPECT_EQ(vars[3].scope, 3);
    EXPECT_EQ(vars[3].kind, 3);
    EXPECT_EQ(vars[3].real, 1.5);
    VariableTableSize size;
    // The size file records the highest number, 2000, not the count of definitions.
    ASSERT_TRUE(readVariableTableSize(b.file("mvbin\\mvt.mbn")->bytes, size, error));
    EXPECT_EQ(size.version, 554u);
    EXPECT_EQ(size.highest, 2000u);
    EXPECT_EQ(size.secondCount, 4u);
    // One definition, byte for byte: count 1; scope 1, kind 1, owner 0, number 1000,
    // integer, scalar, the value -2.
    std::vector<uint8_t> one = writeVariableDefinitions({vars[0]});
    EXPECT_EQ(hexOf(std::vector<uint8_t>(one.begin() + 8, one.end())),
              "0100" "01" "01" "0000" "e803" "01" "00" "feffffffffffffff");
}

TEST(ScriptCompiler, ReportsEveryErrorWithItsPosition)
{
    // Compilation goes on past every error, so all fifteen messages must be present; columns count
    // from 1 and point at the offending word, as 10:9 points at nosuch.
    BuildResult b = buildScripts({{"main.mvs",
                                   UTF8("int a\n"
                                   "int a\n"                       // 2: duplicate
                                   "SYSTEM_START:\n"
                                   "else\n"                        // 4
                                   "a = b\n"                       // 5: unknown variable, column 5
                                   "if a\n"                        // 6: never closed
                                   "  break\n"                     // 7: no loop
                                   "  leave 2\n"                   // 8: one if only
                                   "  int late\n"                  // 9: declaration in a block
                                   "  layer nosuch = 1\n"          // 10: unknown argument, column 9
                                   "  frobnicate x = 1\n"          // 11: unknown command
                                   "  loopBreak count = 1\n"       // 12: statement slot
                                   "  goto nowhere\n"              // 13: unknown label
                                   "  s = 1\n"                     // 14: unknown variable s
                                   "  a %= \"x\"\n"                // 15: text for a number
                                   "  task label = \"gone\"\n"     // 16: unknown label
                                   "  > \U0001F600\n")}});         // 17: no CP932 form, column 5
    EXPECT_FALSE(b.ok);
    std::string text = errorsText(b.diag);
    const char* expected[] = {
        "2:5 variable 'a' is already declared",
        "4:1 'else' without an open 'if'",
        "5:5 unknown variable 'b'",
        "6:1 this 'if' has no 'end'",
        "7:3 'break' needs an enclosing loop",
        "8:3 'leave' with this level needs 2 enclosing if blocks",
        "9:7 declare variables outside if and loop blocks",
        "10:9 'layer' has no argument 'nosuch'",
        "11:3 unknown command 'frobnicate'",
        "12:3 write 'loopBreak' as break",
        "13:3 unknown label 'nowhere'",
        "14:3 unknown variable 's'",
        "15:8 a number is needed here",
        "16:16 unknown label \"gone\"",
        "17:5 this character has no Shift-JIS (CP932) form",
    };
    for (const char* e : expected)
        EXPECT_NE(text.find(e), std::string::npos) << "missing: " << e << "\n" << text;
}

TEST(ScriptCompiler, TitleWithoutEntryLabelIsRefused)
{
    // A title compiles only if some script defines SYSTEM_START.
    BuildResult b = buildScripts({{"main.mvs", "start:\n"}});
    EXPECT_FALSE(b.ok);
    EXPECT_NE(b.diag.text().find("no label SYSTEM_START"), std::string::npos);
}

TEST(ScriptCompiler, LabelsAreGlobalAcrossScripts)
{
    BuildResult b = buildScripts({{"a.mvs", "SYSTEM_START:\n call other\n"}, {"b.mvs", "other:\n return\nSYSTEM_START:\n"}});
    EXPECT_FALSE(b.ok);
    // The second definition is reported at its own file and line, naming the file and line of the
    // first.
    EXPECT_NE(b.diag.text().find("b.mvs:3:1: error: label 'SYSTEM_START' is already defined at a.mvs:1"),
              std::string::npos)
        << b.diag.text();
    // Without the duplicate, a.mvs calls a label in b.mvs, and that label's script field is 1, the
    // position of b.mvs in the list.
    BuildResult ok = buildScripts({{"a.mvs", "SYSTEM_START:\n call other\n"}, {"b.mvs", "other:\n return\n"}});
    ASSERT_TRUE(ok.ok) << ok.diag.text();
    for (const LabelEntry& l : ok.out.compiled.labels) {
        if (l.name == "other") {
            EXPECT_EQ(l.script, 1);
        }
    }
}

}  // namespace
