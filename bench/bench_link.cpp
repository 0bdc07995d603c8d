// Compiler link benchmarks.
//   HandOver: 4 MB of compiled files (64 scripts of 64 KiB) written into a shared
//       block as mvtool mv writes them and walked into the runtime's file table
//       (each file copied out once),
//       against memcpy of the same bytes into shared memory. Goal: ratio 3 or less.
//   DevelopmentStart: the demo's sources played as a development folder for one
//       frame (start-up, compile through the link, the first frame), against
//       'mvtool build --loose' of the same sources. Goal: ratio 1.2 or less.
// The runtime and the toolkit are the ones beside this program; the demo's staged
// sources are build/demo-title.src (make play builds them). Without them the second
// benchmark is skipped.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "formats/compiler_link_layout.h"
#include "platform/folders.h"
#include "platform/hostfs.h"
#include "platform/process.h"
#include "platform/shared_memory.h"
#include "resource/compiler_link_files.h"
#include "tools/link_handover.h"

namespace {

constexpr const char* benchBlockName = "/MOVANEBenchLinkBlock";

std::vector<OutputFile> compiledFiles()
{
    std::vector<OutputFile> files;
    for (int n = 0; n < 64; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "mvbin\\mvt%05d.mbn", n + 1);
        OutputFile f{name, std::vector<uint8_t>(64 * 1024)};
        for (size_t i = 0; i < f.bytes.size(); ++i)
            f.bytes[i] = uint8_t(i * 31 + size_t(n));
        files.push_back(std::move(f));
    }
    return files;
}

void BM_HandOver(benchmark::State& state)
{
    std::vector<OutputFile> files = compiledFiles();
    size_t size = size_t(handOverSize(files));
    for (auto _ : state) {
        SharedBlock block;
        if (sharedBlockCreate(benchBlockName, size, block) != sharedOk) {
            state.SkipWithError("no shared memory");
            break;
        }
        writeHandOver(files, block.data, size);
        std::vector<CompilerLinkFile> taken;
        if (sharedBlockCurrentSize(block) >= size)
            readCompilerLinkBlock(block.data, size, uint32_t(files.size()), taken);
        benchmark::DoNotOptimize(taken.data());
        sharedBlockClose(block);
        sharedBlockUnlink(benchBlockName);
    }
}

void BM_HandOverReference(benchmark::State& state)
{
    std::vector<OutputFile> files = compiledFiles();
    size_t size = size_t(handOverSize(files));
    std::vector<uint8_t> bytes(size, 7);
    for (auto _ : state) {
        SharedBlock block;
        if (sharedBlockCreate(benchBlockName, size, block) != sharedOk) {
            state.SkipWithError("no shared memory");
            break;
        }
        std::memcpy(block.data, bytes.data(), size);
        benchmark::DoNotOptimize(block.data);
        sharedBlockClose(block);
        sharedBlockUnlink(benchBlockName);
    }
}

std::string binFolder()
{
    std::string self = executablePath();
    return self.substr(0, self.find_last_of('/'));
}

std::string demoSources() { return hostJoin(binFolder(), "../../demo-title.src"); }

bool demoReady()
{
    return hostIsFile(hostJoin(demoSources(), "title.cfg")) && hostIsFile(hostJoin(binFolder(), "movane")) &&
           hostIsFile(hostJoin(binFolder(), "mvtool"));
}

int run(const std::string& program, const std::vector<std::string>& args)
{
    int code = -1;
    return processStart(program, args, true, &code) == 0 ? code : -1;
}

void BM_DevelopmentStart(benchmark::State& state)
{
    if (!demoReady()) {
        state.SkipWithError("build/demo-title.src, movane or mvtool missing (make play builds them)");
        return;
    }
    std::string bin = binFolder();
    for (auto _ : state)
        if (run(hostJoin(bin, "movane"), {"--headless", "--fixed-clock", "--frames", "1", "--compiler",
                                          hostJoin(bin, "mvtool"), demoSources()}) != 0)
            state.SkipWithError("the development start failed");
}

void BM_DevelopmentStartReference(benchmark::State& state)
{
    if (!demoReady()) {
        state.SkipWithError("build/demo-title.src, movane or mvtool missing (make play builds them)");
        return;
    }
    std::string out = hostJoin(binFolder(), "../bench-link-loose");
    for (auto _ : state)
        if (run(hostJoin(binFolder(), "mvtool"), {"build", "--loose", "--quiet", demoSources(), out}) != 0)
            state.SkipWithError("mvtool build --loose failed");
}

BENCHMARK(BM_HandOver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandOverReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DevelopmentStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DevelopmentStartReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void printRatios(const BenchTimes& t)
{
    auto ratio = [](double ours, double reference) { return reference > 0 ? ours / reference : 0.0; };
    std::printf("ratio: hand-over of 4 MB / memcpy into shared memory = %.2f (goal <= 3)\n",
                ratio(t.realOf("BM_HandOver"), t.realOf("BM_HandOverReference")));
    std::printf("ratio: development start / mvtool build --loose = %.2f (goal <= 1.2)\n",
                ratio(t.realOf("BM_DevelopmentStart"),
                      t.realOf("BM_DevelopmentStartReference")));
}

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithRatios(argc, argv, printRatios); }
