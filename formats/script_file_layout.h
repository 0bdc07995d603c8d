// Layouts of the compiled files in mvbin (all little-endian), shared by the compiler
// that writes them and the runtime that reads them. Only the offsets, record sizes
// and limits live here; readers still check every count against the bytes they have.
//
//   mvc.mbn      command catalogue      header 16, command records, 37 error texts, 256-byte table
//   mve.mbn      message catalogue      header 16, M x (u32 number, text\0), M <= 256
//   mvcfg.mbn    compiled configuration fixed fields up to 0x4E, then the title
//   mvt.mbn      variable table size    version 554, highest variable number, second count
//   mvt_list.mbn script list            header 12, S x (u32 number, u32 L, L name, 16, u32 value)
//   mvv.mbn      variable definitions   header 10, D definition records
//   mvl.mbn      label table            header 12, 256 x u32 buckets, N label records
//   mvtNNNNN.mbn one script             header 32, instructions, arguments, expressions, lines
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "formats/bytes.h"

// A bounded reader over a loaded file: every read checks the remaining length and
// sets failed instead of reading past the end (values read after a failure are 0).
struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool failed = false;

    bool has(size_t n) const { return !failed && n <= size - pos; }
    bool skip(size_t n)
    {
        if (!has(n)) { failed = true; return false; }
        pos += n;
        return true;
    }
    const uint8_t* take(size_t n)
    {
        if (!has(n)) { failed = true; return nullptr; }
        const uint8_t* p = data + pos;
        pos += n;
        return p;
    }
    uint8_t u8() { const uint8_t* p = take(1); return p ? p[0] : 0; }
    uint16_t u16() { const uint8_t* p = take(2); return p ? readLe16(p) : 0; }
    uint32_t u32() { const uint8_t* p = take(4); return p ? readLe32(p) : 0; }
    uint64_t u64() { const uint8_t* p = take(8); return p ? readLe64(p) : 0; }
    // A zero-terminated text starting here; returns it and steps past the zero, or
    // nullptr (failed set) when no zero follows within the data.
    const char* text()
    {
        if (failed) return nullptr;
        const void* zero = std::memchr(data + pos, 0, size - pos);
        if (!zero) { failed = true; return nullptr; }
        const char* s = reinterpret_cast<const char*>(data + pos);
        pos = size_t(static_cast<const uint8_t*>(zero) - data) + 1;
        return s;
    }
};

// ---- mvc.mbn: command catalogue ----
constexpr size_t commandCatalogueCountOffset = 8;   // u32 command count C
constexpr size_t commandCatalogueRecordsOffset = 16;
constexpr size_t commandCatalogueErrorTextCount = 37;  // C run-time error numbers 0-36
constexpr size_t commandCatalogueTailTableSize = 256;  // copied, not consulted
// Command record: name\0, u8 argCount, argCount x (name\0, u8 value type, u8 range code).
enum ArgValueType : uint8_t { argTypeInteger = 0, argTypeText = 1, argTypeRaw = 2 };
constexpr uint8_t rangeCheckMax = 28;  // codes above read as "no check"

// ---- mve.mbn: message catalogue ----
constexpr size_t messageCatalogueCountOffset = 8;   // u32 message count M
constexpr size_t messageCatalogueRecordsOffset = 16;
constexpr uint32_t messageCatalogueMaxCount = 256;
// Record: u32 message number, text\0.

// ---- mvcfg.mbn: compiled configuration ----
namespace mvcfg {
constexpr size_t screenWidth = 0x10;          // i32; 0 x 0 = desktop size
constexpr size_t screenHeight = 0x14;         // i32
constexpr size_t showAtFirstFrame = 0x18;     // i32, low byte
constexpr size_t pictureExtensionOrder = 0x1C; // 8 bytes, 7 used
constexpr size_t pictureExtensionOrderSize = 8;
constexpr size_t soundExtensionOrder = 0x24;   // 4 bytes, 2 used
constexpr size_t soundExtensionOrderSize = 4;
constexpr size_t scriptThreadMode = 0x28;     // i32: 0 or 1
constexpr size_t debugMode = 0x2C;            // i32, low byte
constexpr size_t soundEnabled = 0x30;         // i32, low byte
constexpr size_t resizableWindow = 0x34;      // i32, low byte
constexpr size_t windowFrameStyle = 0x38;     // i32, low byte
constexpr size_t storedFlag = 0x3C;           // i32, low byte, not consulted
constexpr size_t looseFirstUnpacked = 0x40;   // i32, low byte
constexpr size_t looseFirstPacked = 0x44;     // i32, low byte
constexpr size_t titleLength = 0x4C;          // u16 L
constexpr size_t title = 0x4E;                // L bytes, no terminating zero
constexpr size_t titleMaxLength = 128;
constexpr int32_t minScreenWidth = 128, maxScreenWidth = 8192;
constexpr int32_t minScreenHeight = 16, maxScreenHeight = 8192;
}  // namespace mvcfg

// ---- mvt.mbn: variable table size ----
constexpr size_t variableTableVersionOffset = 4;  // u32, must be compiledFormatVersion
constexpr size_t variableTableHighestOffset = 8;  // u32 highest variable number V
constexpr size_t variableTableSecondOffset = 12;  // u32 second count
constexpr size_t variableTableSize = 16;
constexpr uint32_t compiledFormatVersion = 554;

// ---- mvt_list.mbn: script list ----
constexpr size_t scriptListCountOffset = 8;  // u32 script count S
constexpr size_t scriptListRecordsOffset = 12;
// Record: u32 number (< S), u32 name length L, L name bytes, 16 bytes, u32 value.
constexpr size_t scriptListRecordFixedSize = 28;
constexpr size_t scriptListRecordUnreadSize = 16;

// ---- mvv.mbn: variable definitions ----
constexpr size_t variableDefinitionCountOffset = 8;  // u16 count D
constexpr size_t variableDefinitionRecordsOffset = 10;
// Record: u8 scope, u8 kind, u16 owning script, u16 variable number, u8 value type,
// u8 dimension count N, N x u32 sizes, then the initial value: type 1 i64, type 2
// double, type 3 u16 length + that many bytes of a string expression.
constexpr size_t variableDefinitionFixedSize = 8;
enum VariableScope : uint8_t { scopeGlobal = 1, scopeScript = 2, scopeGlobalOther = 3 };
enum VariableValueType : uint8_t { valueTypeNone = 0, valueTypeInteger = 1, valueTypeReal = 2, valueTypeText = 3 };
constexpr uint8_t maxDimensions = 8;
constexpr uint32_t firstUserVariable = 1000;

// ---- mvl.mbn: label table ----
constexpr size_t labelTableCountOffset = 8;   // u32 label count N
constexpr size_t labelTableBucketsOffset = 12; // 256 x u32
constexpr size_t labelTableBucketCount = 256;
constexpr size_t labelTableRecordsOffset = 12 + 4 * 256;  // 1036
// Record: u8 L, L name bytes, u32 hash, u32 instruction index, u16 script number,
// u8 block depth, u8 loop depth.
constexpr size_t labelRecordFixedSize = 13;

// ---- mvtNNNNN.mbn: one compiled script ----
namespace scriptfile {
constexpr size_t instructionCount = 8;    // u32 I
constexpr size_t instructionAreaSize = 12; // u32, 4 x I
constexpr size_t argumentAreaSize = 16;   // u32
constexpr size_t expressionAreaSize = 20; // u32
constexpr size_t lineTableSize = 24;      // u32, 4 x I
constexpr size_t headerSize = 32;         // the four areas follow in this order
constexpr size_t instructionSize = 4;     // u8 slot, u8 argument count, u16 info word
constexpr size_t argumentRecordSize = 12; // u16 id, u8 kind, u8 op, u32 length, u32 offset
constexpr size_t lineEntrySize = 4;       // u32 source line per instruction
// Argument record field offsets.
constexpr size_t argId = 0, argKind = 2, argOp = 3, argLength = 4, argOffset = 8;
// After load the label jump's first argument length holds this base plus the label index.
constexpr uint32_t resolvedLabelBase = 0x10000000u;
}  // namespace scriptfile

constexpr int commandSlotCount = 121;  // slots 0-120

// Name of script n inside the title: "mvbin\\mvt%05d.mbn". cap >= 24.
inline void scriptFileName(char* out, size_t cap, uint32_t n)
{
    std::snprintf(out, cap, "mvbin\\mvt%05u.mbn", unsigned(n));
}
