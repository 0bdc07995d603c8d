/*
 * Turns compiled title data into tagged little-endian binary files and parses those files back.
 * The writers append fields through ByteWriter, and most of them start with a four-byte tag and
 * the format version. The script file scrambles each of its four areas separately with the script
 * key, and readScriptFile descrambles them the same way. The other readers skip the header with
 * ByteReader and check its failed flag after each group of reads, returning false with a message
 * set through failWith. Each reader must match its writer field for field.
 */
#include "tools/compiled_files.h"

#include <algorithm>
#include <cstring>

#include "formats/bytes.h"
#include "formats/command_catalogue.h"
#include "formats/hash.h"
#include "formats/script_file_layout.h"
#include "platform/textconv.h"

namespace {

// Appends fields to one growing buffer. Multi-byte values go through appendLe*, so the layout is
// little-endian on any host.
struct ByteWriter {
    std::vector<uint8_t> bytes;
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) { appendLe16(bytes, v); }
    void u32(uint32_t v) { appendLe32(bytes, v); }
    void u64(uint64_t v) { appendLe64(bytes, v); }
    void raw(const void* data, size_t n)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    // A zero byte inside s is written as is.
    void text(const std::string& s)  // zero-terminated
    {
        raw(s.data(), s.size());
        u8(0);
    }
    // Tag and version in the bytes the runtime skips.
    void tag(const char* four)
    {
        raw(four, 4);
        u32(compiledFormatVersion);
    }
};

}  // namespace

// The header comes first: tag, version, count, then the four area sizes and the script number. The
// four areas follow in the order instructions, argument records, expression bytes and line
// numbers.
std::vector<uint8_t> writeScriptFile(const CompiledScript& script, const ScriptKey& key)
{
    ByteWriter w;
    uint32_t count = uint32_t(script.instructions.size());
    // The argument area size is summed up front because the header stores it before any area is
    // written.
    size_t argBytes = 0;
    for (const Instruction& ins : script.instructions)
        argBytes += ins.args.size() * scriptfile::argumentRecordSize;
    w.raw(tagScript, 4);
    w.u32(compiledFormatVersion);
    w.u32(count);
    // The instruction and line areas are sized from the count, and readScriptFile rejects any file
    // whose sizes differ from count times the record size.
    w.u32(count * uint32_t(scriptfile::instructionSize));
    w.u32(uint32_t(argBytes));
    w.u32(uint32_t(script.expressions.size()));
    w.u32(count * uint32_t(scriptfile::lineEntrySize));
    w.u32(script.number);

    // The key is applied to each area as its own range, starting at that area, and the header
    // stays plain. A reader must descramble each area on its own, as readScriptFile does.
    size_t start = w.bytes.size();
    for (const Instruction& ins : script.instructions) {
        w.u8(ins.slot);
        // The argument count is one byte. The reader sums these bytes to check the argument area's
        // size.
        w.u8(uint8_t(ins.args.size()));
        w.u16(ins.info);
    }
    applyScriptKey(key, w.bytes.data() + start, w.bytes.size() - start);

    start = w.bytes.size();
    for (const Instruction& ins : script.instructions) {
        // Records are written in instruction order with no per-instruction marker, so a reader
        // finds each instruction's records only by counting.
        for (const ArgRecord& a : ins.args) {
            w.u16(a.id);
            w.u8(a.kind);
            w.u8(a.op);
            w.u32(a.length);
            w.u32(a.offset);
        }
    }
    applyScriptKey(key, w.bytes.data() + start, w.bytes.size() - start);

    start = w.bytes.size();
    w.raw(script.expressions.data(), script.expressions.size());
    applyScriptKey(key, w.bytes.data() + start, w.bytes.size() - start);

    start = w.bytes.size();
    for (const Instruction& ins : script.instructions)
        w.u32(ins.line);
    applyScriptKey(key, w.bytes.data() + start, w.bytes.size() - start);
    return std::move(w.bytes);
}

// labels is taken by value so order can hold pointers into this local copy. The vector is never
// resized afterwards, so those pointers stay valid.
std::vector<uint8_t> writeLabelTable(std::vector<LabelEntry> labels)
{
    struct Hashed {
        LabelEntry* label;
        LabelHash hash;
    };
    std::vector<Hashed> order;
    for (LabelEntry& l : labels)
        order.push_back({&l, labelHash(l.name.data(), l.name.size())});
    // Sorted by stored hash; the bucket (top byte of the hash before its last step)
    // is also the stored hash's top byte, so buckets come out in order too.
    std::sort(order.begin(), order.end(), [](const Hashed& a, const Hashed& b) {
        // Equal hashes are ordered by name, so the output does not depend on the input order.
        return a.hash.hash != b.hash.hash ? a.hash.hash < b.hash.hash : a.label->name < b.label->name;
    });
    ByteWriter w;
    w.tag("MVLB");
    w.u32(uint32_t(order.size()));
    // Bucket k: the first label whose bucket is k or more, so a scan from it meets
    // every label of bucket k (an empty bucket points at the next one's labels).
    size_t index = 0;
    // For example, with sorted buckets [0, 0, 2] the entries for k = 0..3 are 0, 2, 2, 3, and
    // every later entry is 3, the label count.
    for (size_t k = 0; k < labelTableBucketCount; ++k) {
        while (index < order.size() && order[index].hash.bucket < k)
            ++index;
        w.u32(uint32_t(index));
    }
    for (const Hashed& h : order) {
        const LabelEntry& l = *h.label;
        // The name length is one byte, and the name bytes follow with no terminator.
        w.u8(uint8_t(l.name.size()));
        w.raw(l.name.data(), l.name.size());
        w.u32(h.hash.hash);
        w.u32(l.instruction);
        w.u16(l.script);
        w.u8(l.blockDepth);
        w.u8(l.loopDepth);
    }
    return std::move(w.bytes);
}

// The count is two bytes. Each record holds scope, kind, owner and number, then a type byte, the
// dimension count and one u32 per dimension. The value follows in a form chosen by type: eight
// bytes for an integer or a real, or a u16 length plus bytes for text.
std::vector<uint8_t> writeVariableDefinitions(const std::vector<VariableDefinition>& variables)
{
    ByteWriter w;
    w.tag("MVVD");
    w.u16(uint16_t(variables.size()));
    for (const VariableDefinition& v : variables) {
        w.u8(v.scope);
        w.u8(v.kind);
        w.u16(v.owner);
        w.u16(v.number);
        // Any type other than Integer or Real is written as text, matching the final else branch
        // below.
        w.u8(v.type == ValueType::Integer ? valueTypeInteger : v.type == ValueType::Real ? valueTypeReal : valueTypeText);
        w.u8(uint8_t(v.dims.size()));
        for (uint32_t d : v.dims)
            w.u32(d);
        if (v.type == ValueType::Integer) {
            w.u64(uint64_t(v.integer));
        } else if (v.type == ValueType::Real) {
            uint8_t b[8];
            writeLeDouble(b, v.real);
            w.raw(b, 8);
        } else {
            w.u16(uint16_t(v.text.size()));
            w.raw(v.text.data(), v.text.size());
        }
    }
    return std::move(w.bytes);
}

// The tag and version are written inline, giving the 16 bytes that readVariableTableSize requires
// at minimum.
std::vector<uint8_t> writeVariableTableSize(uint32_t highest, uint32_t secondCount)
{
    ByteWriter w;
    w.raw("MVVT", 4);
    w.u32(compiledFormatVersion);
    w.u32(highest);
    w.u32(secondCount);
    return std::move(w.bytes);
}

// Each record is the number, a u32 name length, the name bytes, a fixed run of zero bytes and the
// value. readScriptList skips the same run.
std::vector<uint8_t> writeScriptList(const std::vector<CompiledScript>& scripts)
{
    ByteWriter w;
    w.tag("MVSL");
    w.u32(uint32_t(scripts.size()));
    for (const CompiledScript& s : scripts) {
        w.u32(s.number);
        w.u32(uint32_t(s.listName.size()));
        w.raw(s.listName.data(), s.listName.size());
        for (size_t i = 0; i < scriptListRecordUnreadSize; ++i)
            w.u8(0);
        w.u32(s.listValue);
    }
    return std::move(w.bytes);
}

std::vector<uint8_t> writeCommandCatalogue()
{
    ByteWriter w;
    w.tag("MVCM");
    w.u32(uint32_t(commandCatalogue.size()));
    // A zero word follows the count. The catalogue reader skips these four bytes.
    w.u32(0);
    for (const CommandDeclaration& c : commandCatalogue) {
        w.text(c.name);
        w.u8(uint8_t(c.arguments.size()));
        for (const CommandArgument& a : c.arguments) {
            w.text(a.name);
            w.u8(a.valueType);
            w.u8(a.rangeCode);
        }
    }
    // The error texts and the tail table carry no count of their own. The reader expects exactly
    // commandCatalogueErrorTextCount texts and then commandCatalogueTailTableSize bytes.
    for (const char* t : runtimeErrorTexts)
        w.text(t);
    w.raw(commandCatalogueTailTable.data(), commandCatalogueTailTable.size());
    return std::move(w.bytes);
}

std::vector<uint8_t> writeMessageCatalogue(const std::vector<CatalogueMessage>& messages)
{
    ByteWriter w;
    w.tag("MVMS");
    w.u32(uint32_t(messages.size()));
    w.u32(0);
    // Each record is a u32 number and a zero-terminated text. readMessageCatalogue refuses counts
    // above messageCatalogueMaxCount.
    for (const CatalogueMessage& m : messages) {
        w.u32(uint32_t(m.number));
        w.text(m.text);
    }
    return std::move(w.bytes);
}

// Each name is converted to CP932. A name is left out if the conversion fails, if the result is
// empty, or if it is longer than 255 bytes, the most a one-byte length can hold. The stored count
// is therefore the number of names written, not the number of variables.
std::vector<uint8_t> writeVariableNames(const std::vector<VariableDefinition>& variables)
{
    ByteWriter w;
    w.tag("MVSY");
    std::vector<std::pair<uint16_t, std::string>> names;
    for (const VariableDefinition& v : variables) {
        std::string cp932;
        if (utf8ToSjis(v.name, cp932) == 0 && !cp932.empty() && cp932.size() <= 255)
            names.emplace_back(v.number, cp932);
    }
    w.u32(uint32_t(names.size()));
    for (const auto& [number, name] : names) {
        w.u16(number);
        w.u8(uint8_t(name.size()));
        w.raw(name.data(), name.size());
    }
    return std::move(w.bytes);
}

// ---- readers ----

namespace {
// Lets a reader set the message and return false in one statement.
bool failWith(std::string& error, const std::string& why)
{
    error = why;
    return false;
}
}  // namespace

bool readScriptFile(const std::vector<uint8_t>& bytes, const ScriptKey& key, ScriptFileView& view, std::string& error)
{
    // The view is reset first, so no data from an earlier read survives.
    view = ScriptFileView{};
    if (bytes.size() < scriptfile::headerSize)
        return failWith(error, "shorter than the 32-byte header");
    const uint8_t* h = bytes.data();
    // The sizes are widened to 64 bits, so the products and the sum of four 32-bit sizes below
    // cannot overflow.
    uint64_t count = readLe32(h + scriptfile::instructionCount);
    uint64_t insBytes = readLe32(h + scriptfile::instructionAreaSize);
    uint64_t argBytes = readLe32(h + scriptfile::argumentAreaSize);
    uint64_t exprBytes = readLe32(h + scriptfile::expressionAreaSize);
    uint64_t lineBytes = readLe32(h + scriptfile::lineTableSize);
    if (insBytes != count * scriptfile::instructionSize || lineBytes != count * scriptfile::lineEntrySize)
        return failWith(error, "the area sizes do not match the instruction count");
    if (scriptfile::headerSize + insBytes + argBytes + exprBytes + lineBytes > bytes.size())
        return failWith(error, "the areas run past the end of the file");
    // The areas are copied out and the copies descrambled, so the input bytes are left unchanged.
    std::vector<uint8_t> ins(h + scriptfile::headerSize, h + scriptfile::headerSize + insBytes);
    const uint8_t* argStart = h + scriptfile::headerSize + insBytes;
    std::vector<uint8_t> args(argStart, argStart + argBytes);
    view.expressions.assign(argStart + argBytes, argStart + argBytes + exprBytes);
    std::vector<uint8_t> lines(argStart + argBytes + exprBytes, argStart + argBytes + exprBytes + lineBytes);
    applyScriptKey(key, ins.data(), ins.size());
    applyScriptKey(key, args.data(), args.size());
    applyScriptKey(key, view.expressions.data(), view.expressions.size());
    applyScriptKey(key, lines.data(), lines.size());
    uint64_t totalArgs = 0;
    // Byte 1 of each 4-byte instruction record is its argument count. Checking the total against
    // the argument area below keeps the record loop inside args.
    for (uint64_t i = 0; i < count; ++i)
        totalArgs += ins[i * 4 + 1];
    if (totalArgs * scriptfile::argumentRecordSize != argBytes)
        return failWith(error, "the argument area does not hold the argument records the instructions count");
    view.instructions.resize(count);
    size_t a = 0;
    for (uint64_t i = 0; i < count; ++i) {
        Instruction& out = view.instructions[i];
        out.slot = ins[i * 4];
        out.info = readLe16(&ins[i * 4 + 2]);
        out.line = readLe32(&lines[i * 4]);
        // The index a runs over all instructions in order, matching the order in which
        // writeScriptFile laid the records out.
        for (unsigned k = 0; k < ins[i * 4 + 1]; ++k, a += scriptfile::argumentRecordSize) {
            ArgRecord r;
            r.id = readLe16(&args[a]);
            r.kind = args[a + 2];
            r.op = args[a + 3];
            r.length = readLe32(&args[a + 4]);
            r.offset = readLe32(&args[a + 8]);
            out.args.push_back(r);
        }
    }
    return true;
}

bool readLabelTable(const std::vector<uint8_t>& bytes, LabelTableView& view, std::string& error)
{
    view = LabelTableView{};
    ByteReader r{bytes.data(), bytes.size()};
    // ByteReader's failed flag is checked once after the header and buckets, so a short file is
    // caught without checking each read.
    r.skip(labelTableCountOffset);
    uint32_t count = r.u32();
    for (size_t k = 0; k < labelTableBucketCount; ++k)
        view.buckets.push_back(r.u32());
    if (r.failed)
        return failWith(error, "shorter than the bucket table");
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t len = r.u8();
        const uint8_t* name = r.take(len);
        LabelEntry l;
        // Stored hashes are returned as read. They are not recomputed or compared with the names,
        // and the buckets are not checked against the labels.
        uint32_t hash = r.u32();
        l.instruction = r.u32();
        l.script = r.u16();
        l.blockDepth = r.u8();
        l.loopDepth = r.u8();
        if (r.failed)
            return failWith(error, "label " + std::to_string(i) + " runs past the end of the file");
        // The name pointer is used only after the failed check, so a take that ran short is never
        // copied.
        l.name.assign(reinterpret_cast<const char*>(name), len);
        view.labels.push_back(std::move(l));
        view.hashes.push_back(hash);
    }
    return true;
}

bool readVariableDefinitions(const std::vector<uint8_t>& bytes, std::vector<VariableDefinition>& variables, std::string& error)
{
    variables.clear();
    ByteReader r{bytes.data(), bytes.size()};
    r.skip(variableDefinitionCountOffset);
    uint16_t count = r.u16();
    if (r.failed)
        return failWith(error, "shorter than its header");
    for (uint16_t i = 0; i < count; ++i) {
        VariableDefinition v;
        v.scope = r.u8();
        v.kind = r.u8();
        v.owner = r.u16();
        v.number = r.u16();
        uint8_t type = r.u8();
        uint8_t dims = r.u8();
        if (r.failed)
            return failWith(error, "definition " + std::to_string(i) + " runs past the end of the file");
        // The dimension count is checked before any dimension is read, so a bad byte cannot add
        // values beyond maxDimensions.
        if (dims > maxDimensions)
            return failWith(error, "definition " + std::to_string(i) + " has more than 8 dimensions");
        for (uint8_t d = 0; d < dims; ++d)
            v.dims.push_back(r.u32());
        if (type == valueTypeInteger) {
            v.type = ValueType::Integer;
            v.integer = int64_t(r.u64());
        } else if (type == valueTypeReal) {
            v.type = ValueType::Real;
            const uint8_t* p = r.take(8);
            // A short read leaves p null. The real then stays 0, and the failed check below
            // rejects the record.
            v.real = p ? readLeDouble(p) : 0;
        } else if (type == valueTypeText) {
            v.type = ValueType::Text;
            uint16_t len = r.u16();
            const uint8_t* p = r.take(len);
            if (p)
                v.text.assign(p, p + len);
        } else {
            return failWith(error, "definition " + std::to_string(i) + " has value type " + std::to_string(type));
        }
        if (r.failed)
            return failWith(error, "definition " + std::to_string(i) + " runs past the end of the file");
        variables.push_back(std::move(v));
    }
    return true;
}

bool readVariableTableSize(const std::vector<uint8_t>& bytes, VariableTableSize& size, std::string& error)
{
    // The values are read from fixed offsets. The tag is not checked, and the version is passed to
    // the caller unvalidated.
    if (bytes.size() < variableTableSize)
        return failWith(error, "shorter than 16 bytes");
    size.version = readLe32(bytes.data() + variableTableVersionOffset);
    size.highest = readLe32(bytes.data() + variableTableHighestOffset);
    size.secondCount = readLe32(bytes.data() + variableTableSecondOffset);
    return true;
}

bool readScriptList(const std::vector<uint8_t>& bytes, std::vector<ScriptListEntry>& entries, std::string& error)
{
    entries.clear();
    ByteReader r{bytes.data(), bytes.size()};
    r.skip(scriptListCountOffset);
    uint32_t count = r.u32();
    if (r.failed)
        return failWith(error, "shorter than its header");
    for (uint32_t i = 0; i < count; ++i) {
        ScriptListEntry e;
        e.number = r.u32();
        uint32_t len = r.u32();
        // The name is copied only after the failed check below, and the zero run written by
        // writeScriptList is skipped without being checked.
        const uint8_t* name = r.take(len);
        r.skip(scriptListRecordUnreadSize);
        e.value = r.u32();
        if (r.failed)
            return failWith(error, "record " + std::to_string(i) + " runs past the end of the file");
        e.name.assign(reinterpret_cast<const char*>(name), len);
        entries.push_back(std::move(e));
    }
    return true;
}

bool readMessageCatalogue(const std::vector<uint8_t>& bytes, std::vector<CatalogueMessage>& messages, std::string& error)
{
    messages.clear();
    ByteReader r{bytes.data(), bytes.size()};
    r.skip(messageCatalogueCountOffset);
    uint32_t count = r.u32();
    r.skip(4);
    if (r.failed)
        return failWith(error, "shorter than its header");
    // The count is capped before the loop, so a corrupt header cannot start a long run of reads.
    if (count > messageCatalogueMaxCount)
        return failWith(error, "more than 256 messages (" + std::to_string(count) + ")");
    for (uint32_t i = 0; i < count; ++i) {
        CatalogueMessage m;
        m.number = int32_t(r.u32());
        const char* text = r.text();
        if (r.failed)
            return failWith(error, "message " + std::to_string(i) + " runs past the end of the file");
        m.text = text;
        messages.push_back(std::move(m));
    }
    return true;
}

bool readCommandCatalogue(const std::vector<uint8_t>& bytes, CommandCatalogueView& view, std::string& error)
{
    view = CommandCatalogueView{};
    ByteReader r{bytes.data(), bytes.size()};
    r.skip(commandCatalogueCountOffset);
    uint32_t count = r.u32();
    r.skip(4);
    if (r.failed)
        return failWith(error, "shorter than its header");
    for (uint32_t i = 0; i < count; ++i) {
        CatalogueCommandView c;
        const char* name = r.text();
        uint8_t args = r.u8();
        if (r.failed)
            return failWith(error, "command record " + std::to_string(i) + " runs past the end of the file");
        // A name pointer from r.text is converted to a string only after the failed check.
        c.name = name;
        for (uint8_t k = 0; k < args; ++k) {
            CatalogueArgumentView a;
            const char* an = r.text();
            a.valueType = r.u8();
            a.rangeCode = r.u8();
            if (r.failed)
                return failWith(error, "command record " + std::to_string(i) + " runs past the end of the file");
            a.name = an;
            c.arguments.push_back(std::move(a));
        }
        view.commands.push_back(std::move(c));
    }
    for (size_t i = 0; i < commandCatalogueErrorTextCount; ++i) {
        const char* t = r.text();
        if (r.failed)
            return failWith(error, "the error-text table is incomplete");
        view.errorTexts.push_back(t);
    }
    const uint8_t* table = r.take(commandCatalogueTailTableSize);
    if (!table)
        return failWith(error, "the 256-byte table is incomplete");
    view.tailTable.assign(table, table + commandCatalogueTailTableSize);
    return true;
}

bool readVariableNames(const std::vector<uint8_t>& bytes, std::vector<VariableName>& names, std::string& error)
{
    names.clear();
    ByteReader r{bytes.data(), bytes.size()};
    // The tag and version, eight bytes in all, are skipped directly rather than through a named
    // offset.
    r.skip(8);
    uint32_t count = r.u32();
    if (r.failed)
        return failWith(error, "shorter than its header");
    for (uint32_t i = 0; i < count; ++i) {
        VariableName n;
        n.number = r.u16();
        uint8_t len = r.u8();
        const uint8_t* p = r.take(len);
        if (r.failed)
            return failWith(error, "name " + std::to_string(i) + " runs past the end of the file");
        n.name.assign(reinterpret_cast<const char*>(p), len);
        names.push_back(std::move(n));
    }
    return true;
}
