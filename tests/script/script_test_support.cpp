/*
 * Builds byte images of a label table and a script file, serves named byte buffers from an
 * in-memory map as the compiled-file source, and sets up and clears the shared runtime state
 * around each script test. SetUp installs memoryFileSource before loading the catalogue, a
 * variable table whose highest number is 1199, and the script list, so any later load in a test
 * reads from memoryFiles(). parse turns an Instruction list into a script image and hands
 * parseScript a malloc'ed copy. runAt then points the fixture's own task at that script and makes
 * it current. The make*Variable helpers write the dimensions into the variable record before the
 * create call.
 */
#include "tests/script/script_test_support.h"

#include "shell/product_tables.h"

#include <algorithm>

#include "formats/hash.h"

namespace scripttest {

Bytes labelTableFile(std::vector<Label> labels)
{
    // Each hash is paired with its label so that sorting keeps the two together.
    std::vector<std::pair<LabelHash, Label>> hashed;
    for (Label& l : labels)
        hashed.push_back({labelHash(l.name.data(), l.name.size()), l});
    // The stable sort keeps labels with equal hashes in the order given. The bucket scan below
    // relies on this sorted order.
    std::stable_sort(hashed.begin(), hashed.end(),
                     [](const auto& a, const auto& b) { return a.first.hash < b.first.hash; });
    Bytes b(8, 0);
    appendLe32(b, uint32_t(hashed.size()));
    uint32_t buckets[256];
    // For each of the 256 buckets this records the index of the first entry whose bucket is not
    // below k. For entry buckets [0,0,3], bucket 0 starts at 0, buckets 1 to 3 start at 2, and
    // buckets 4 and above start at 3, which is the count.
    for (int k = 0; k < 256; ++k) {
        uint32_t first = 0;
        while (first < hashed.size() && hashed[first].first.bucket < k)
            ++first;
        buckets[k] = first;
    }
    for (uint32_t start : buckets)
        appendLe32(b, start);
    // Each record holds a length byte (the name size cut to 8 bits), the name without a
    // terminator, the hash, the instruction, the script number and the two depths.
    for (const auto& [h, l] : hashed) {
        b.push_back(uint8_t(l.name.size()));
        putText(b, l.name, false);
        appendLe32(b, h.hash);
        appendLe32(b, l.instruction);
        appendLe16(b, l.scriptNo);
        b.push_back(l.blockDepth);
        b.push_back(l.loopDepth);
    }
    return b;
}

Bytes scriptFile(const std::vector<Instruction>& instructions, const ScriptKey& key)
{
    // The four areas are built separately and later laid out in this order after the header.
    // Argument offsets are counted from the start of the expression area.
    Bytes ins, args, exprs, lines;
    for (const Instruction& i : instructions) {
        // Each instruction record is 4 bytes: the slot, the argument count and the 16-bit info
        // word.
        ins.push_back(i.slot);
        ins.push_back(uint8_t(i.args.size()));
        appendLe16(ins, i.info);
        appendLe32(lines, i.line);
        for (const Argument& a : i.args) {
            // The offset is taken before this argument's code is appended, so it points at the
            // code's first byte.
            uint32_t offset = uint32_t(exprs.size());
            exprs.insert(exprs.end(), a.code.bytes.begin(), a.code.bytes.end());
            appendLe16(args, a.id);
            args.push_back(a.kind);
            args.push_back(a.op);
            // An override of -1 means the real code size is used. A value of 0 or more is written
            // as given, even when it disagrees with the code.
            appendLe32(args, a.length >= 0 ? uint32_t(a.length) : a.code.size());
            appendLe32(args, a.offset >= 0 ? uint32_t(a.offset) : offset);
        }
    }
    // The areas are scrambled one at a time before the header is built, so the header's count and
    // sizes stay unscrambled.
    for (Bytes* area : {&ins, &args, &exprs, &lines})
        applyScriptKey(key, area->data(), area->size());
    // The header is 8 zero bytes, the instruction count, the four area sizes and a zero word, so
    // the areas start at byte 32.
    Bytes b(8, 0);
    appendLe32(b, uint32_t(instructions.size()));
    appendLe32(b, uint32_t(ins.size()));
    appendLe32(b, uint32_t(args.size()));
    appendLe32(b, uint32_t(exprs.size()));
    appendLe32(b, uint32_t(lines.size()));
    appendLe32(b, 0);
    for (Bytes* area : {&ins, &args, &exprs, &lines})
        b.insert(b.end(), area->begin(), area->end());
    return b;
}

MemoryFiles& memoryFiles()
{
    // A function-local static shared by memoryFileSource and the tests. SetUp replaces it with an
    // empty one before each test.
    static MemoryFiles files;
    return files;
}

int memoryFileSource(const char* name, uint8_t** data, size_t* size)
{
    MemoryFiles& m = memoryFiles();
    // The read is counted before the lookup, so requests for missing names are counted as well.
    ++m.reads[name];
    auto it = m.files.find(name);
    if (it == m.files.end()) {
        // A missing name reports 104060 with the name and returns -1, leaving data and size
        // unwritten.
        report(104060, 1, {name});
        return -1;
    }
    *data = mallocCopy(it->second);
    *size = it->second.size();
    return 0;
}

void ScriptFixture::SetUp()
{
    // Global runtime state is cleared first, so nothing from an earlier test leaks into the loads
    // below.
    messageBoxSetHeadless(true);
    resetScriptFiles();
    resetReports();
    reportLocationProvider = nullptr;
    stopFlag = 0;
    currentTask = nullptr;
    currentPc = 0;
    definitionMode = false;
    memoryFiles() = {};
    // The memory source must be in place before any later compiled-file load in the test.
    compiledFileSource = memoryFileSource;
    ASSERT_EQ(installProductTables(), 0);
    Bytes catalogue = catalogueFile();
    // The parser gets its own malloc'ed copy of the bytes. The command table is bound only after
    // the catalogue parses.
    ASSERT_EQ(parseCommandCatalogue(mallocCopy(catalogue), catalogue.size(), "mvc"), 0);
    bindCommandTable();
    Bytes table = variableTableFile(1199);
    ASSERT_EQ(parseVariableTableSize(mallocCopy(table), table.size(), "mvt"), 0);
    Bytes list = scriptListFile(scriptNames);
    ASSERT_EQ(parseScriptList(mallocCopy(list), list.size(), "mvt_list"), 0);
    // Reports are cleared again so that messages raised during setup never reach firstMessage.
    resetReports();
}

void ScriptFixture::TearDown()
{
    // currentTask may point at the fixture's task member, which goes away with the fixture.
    currentTask = nullptr;
    compiledFileSource = nullptr;
    resetScriptFiles();
    resetReports();
    stopFlag = 0;
}

void ScriptFixture::useCatalogue(const Bytes& catalogue)
{
    ASSERT_EQ(parseCommandCatalogue(mallocCopy(catalogue), catalogue.size(), "mvc"), 0);
    bindCommandTable();
}

int ScriptFixture::parse(uint32_t n, const std::vector<Instruction>& instructions)
{
    Bytes file = scriptFile(instructions);
    return parseScript(n, mallocCopy(file), file.size(), "script");
}

void ScriptFixture::runAt(uint32_t n, uint32_t pc)
{
    // Each call starts from a fresh record with both enable flags set to 1.
    task = TaskRecord{};
    task.enabledA = task.enabledB = 1;
    ASSERT_EQ(setTaskScript(task, uint16_t(n)), 1);
    // The task's pc is stored one past the given instruction, while currentPc holds the
    // instruction itself.
    task.pc = pc + 1;
    currentTask = &task;
    currentPc = pc;
}

namespace {
void setDims(uint32_t n, const std::vector<uint32_t>& dims)
{
    VariableRecord* v = variableRecord(n);
    ASSERT_NE(v, nullptr);
    v->dimensionCount = uint8_t(dims.size());
    // The unused dimension slots are zeroed so that a shorter list leaves no old sizes behind.
    std::memset(v->dimensions, 0, sizeof v->dimensions);
    for (size_t k = 0; k < dims.size(); ++k)
        v->dimensions[k] = dims[k];
}
}  // namespace

void ScriptFixture::makeIntegerVariable(uint32_t n, std::vector<uint32_t> dims, int64_t initial)
{
    setDims(n, dims);
    ASSERT_EQ(createIntegerVariable(n, initial), 0);
}

void ScriptFixture::makeRealVariable(uint32_t n, std::vector<uint32_t> dims, double initial)
{
    setDims(n, dims);
    ASSERT_EQ(createRealVariable(n, initial), 0);
}

void ScriptFixture::makeStringVariable(uint32_t n, std::vector<uint32_t> dims, const char* initial)
{
    setDims(n, dims);
    ASSERT_EQ(createStringVariable(n, initial), 0);
}

}  // namespace scripttest
