// mvl.mbn: u32 label count N at 8, 256 u32 bucket starts at 12 (entry k: the index of
// the first label whose hash has k as its top byte), then N records sorted by hash:
// u8 name length L, L name bytes, u32 hash, u32 instruction, u16 script number,
// u8 block depth, u8 loop depth. Names point into the kept file.
#include <cstdlib>
#include <cstring>

#include "engine/report.h"
#include "engine/scheduler.h"
#include "formats/hash.h"
#include "formats/script_file_layout.h"
#include "script/compiled_file.h"
#include "script/script_file_parsers.h"
#include "script/script_files.h"

LabelRecord* labels = nullptr;
uint32_t labelCount = 0;

namespace {

uint8_t* labelData = nullptr;
uint32_t buckets[labelTableBucketCount];

}  // namespace

int parseLabelTable(uint8_t* data, size_t size, const char* fileName)
{
    resetLabelTable();
    ByteReader r{data, size};
    r.skip(labelTableCountOffset);
    uint32_t count = r.u32();
    for (uint32_t& b : buckets)
        b = r.u32();
    bool ok = !r.failed && size_t(count) <= (size - r.pos) / labelRecordFixedSize;
    // Entry 0 is taken as 0; the others must lie within the table.
    buckets[0] = 0;
    for (uint32_t b : buckets)
        ok = ok && b <= count;
    if (ok) {
        labels = static_cast<LabelRecord*>(std::calloc(count ? count : 1, sizeof(LabelRecord)));
        if (!labels) {
            std::free(data);
            reportPlain(100010, 1);
            return -1;
        }
    }
    for (uint32_t k = 0; ok && k < count; ++k) {
        LabelRecord& label = labels[k];
        label.nameLength = r.u8();
        label.name = reinterpret_cast<const char*>(r.take(label.nameLength));
        label.hash = r.u32();
        label.instruction = r.u32();
        label.scriptNo = r.u16();
        label.blockDepth = r.u8();
        label.loopDepth = r.u8();
        // The depths index the task's 64-entry stacks.
        ok = !r.failed && label.blockDepth < taskStackDepth && label.loopDepth < taskStackDepth;
    }
    if (!ok) {
        std::free(data);
        resetLabelTable();
        return rejectCompiledFile(fileName);
    }
    labelData = data;
    labelCount = count;
    return 0;
}

int loadLabelTable()
{
    constexpr const char* name = "mvbin\\mvl.mbn";
    uint8_t* data = nullptr;
    size_t size = 0;
    if (fetchCompiledFile(name, &data, &size))
        return -1;
    return parseLabelTable(data, size, name);
}

int findLabel(const char* name, size_t length)
{
    LabelHash h = labelHash(name, length);
    for (uint32_t k = buckets[h.bucket]; k < labelCount; ++k) {
        const LabelRecord& label = labels[k];
        if (label.hash == h.hash && label.nameLength == length && std::memcmp(label.name, name, length) == 0)
            return int(k);
    }
    return -1;
}

void resetLabelTable()
{
    std::free(labelData);
    std::free(labels);
    labelData = nullptr;
    labels = nullptr;
    labelCount = 0;
    std::memset(buckets, 0, sizeof buckets);
}
