// Save data benchmarks: 60,000 scalar integer variables and a 100,000-element integer
// array (one integer group) and a 10,000-element text array (one text group), written
// as one save file into build/bench/, and loaded back.
//   Save: build both groups, the image, and replace the file atomically (fsync
//       included), against fwrite + fsync of the same byte count in the same folder.
//       Goal: ratio 2.5 or less.
//   Load: read, check and restore both groups, against fread of the file.
//       Goal: ratio 4 or less.
// Each iteration times ours and the reference back to back; the counters ours_ms,
// reference_ms and ratio are medians over the iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "persist/save_image.h"
#include "persist/save_variables.h"
#include "platform/hostfs.h"
#include "resource/block_compression.h"
#include "script/variables.h"

namespace {
namespace fs = std::filesystem;
constexpr uint32_t scalarCount = 60000;
constexpr uint32_t intArray = 1000 + scalarCount, textArray = intArray + 1;

const std::string& benchFolder()
{
    static std::string folder = [] {
        fs::path p = fs::path(MOVANE_BENCH_DIR);
        fs::create_directories(p);
        return p.string();
    }();
    return folder;
}

void setUpVariables()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    blockCompressionBind(blockCompressionBuiltin());
    createVariableTable(textArray + 1);
    for (uint32_t n = 1000; n <= textArray; ++n) {
        VariableRecord& r = variableTable[n];
        r.kind = 1;
        r.dimensionCount = n == intArray ? 1 : n == textArray ? 1 : 0;
        r.dimensions[0] = n == intArray ? 100000 : 10000;
        if (n == textArray)
            createStringVariable(n, "");
        else
            createIntegerVariable(n, 0);
    }
    for (uint32_t n = 1000; n < intArray; ++n)
        variableTable[n].integers[0] = int64_t(n) * 7919;
    for (int64_t e = 0; e < 100000; ++e)
        variableTable[intArray].integers[e] = e * e - 31 * e;
    for (int64_t e = 0; e < 10000; ++e)
        setStringElement(textArray, e, ("line " + std::to_string(e * 13) + " of the story").c_str());
}

// <chrono> does not build with the engine's CP932 execution character set.
double nowMillis()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}
double millisSince(double start) { return nowMillis() - start; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<uint8_t> saveImage()
{
    PendingBlocks pending{};
    buildGroupBlock(1, valueTypeInteger, pending[1]);
    buildGroupBlock(1, valueTypeText, pending[2]);
    return buildSaveImage(pending);
}

void BM_Save(benchmark::State& state)
{
    setUpVariables();
    const std::string path = benchFolder() + "/bench.sd", reference = benchFolder() + "/reference.bin";
    std::vector<double> ours, refs;
    for (auto _ : state) {
        double start = nowMillis();
        std::vector<uint8_t> image = saveImage();
        hostWriteFileAtomic(path, image.data(), image.size());
        ours.push_back(millisSince(start));

        start = nowMillis();
        FILE* f = std::fopen(reference.c_str(), "wb");
        std::fwrite(image.data(), 1, image.size(), f);
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
        refs.push_back(millisSince(start));
        state.counters["bytes"] = double(image.size());
    }
    state.counters["ours_ms"] = median(ours);
    state.counters["reference_ms"] = median(refs);
    state.counters["ratio"] = median(ours) / std::max(median(refs), 1e-9);
}

void BM_Load(benchmark::State& state)
{
    setUpVariables();
    const std::string path = benchFolder() + "/bench.sd";
    std::vector<uint8_t> image = saveImage();
    hostWriteFileAtomic(path, image.data(), image.size());
    std::vector<double> ours, refs;
    for (auto _ : state) {
        double start = nowMillis();
        std::vector<uint8_t> bytes;
        hostReadFile(path, bytes);
        SaveImageIndex index;
        if (parseSaveImage(bytes, index) != saveImageOk || restoreGroupBlock(findSaveBlock(bytes, index, 1)) != 0 ||
            restoreGroupBlock(findSaveBlock(bytes, index, 2)) != 0) {
            state.SkipWithError("the save did not load");
            return;
        }
        ours.push_back(millisSince(start));

        start = nowMillis();
        std::vector<uint8_t> plain(bytes.size());
        FILE* f = std::fopen(path.c_str(), "rb");
        size_t got = std::fread(plain.data(), 1, plain.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(got);
        refs.push_back(millisSince(start));
    }
    state.counters["ours_ms"] = median(ours);
    state.counters["reference_ms"] = median(refs);
    state.counters["ratio"] = median(ours) / std::max(median(refs), 1e-9);
}

BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(15);
}  // namespace
