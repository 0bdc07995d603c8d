// The pack index against a plain std::unordered_map<std::string, ...> built from the
// same names in the same run: building the index of 199,999 members spread over 50
// packs (read from the pack files, as at start-up), and one million lookups of
// random present names. The ratios (index / map) of the separate runs are printed at
// the end; on a busy machine the interleaved run (both sides in alternating blocks,
// timed by processor time) gives the steadier lookup ratio. The goal for lookups is
// a ratio of at most 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/ratio_report.h"
#include "engine/engine_state.h"
#include "engine/options.h"
#include "platform/message_box.h"
#include "resource/file_request.h"
#include "resource/pack_index.h"
#include "resource/pack_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int packCount = 50;
constexpr int memberCount = 199999;
constexpr int lookupCount = 1000000;

// What a map entry would carry: where the member is.
struct MemberPlace {
    uint32_t pack;
    uint64_t offset;
};

struct Title {
    fs::path root;
    std::vector<std::string> names;    // canonical, as stored
    std::vector<uint32_t> queries;     // lookupCount random positions into names

    Title()
    {
        messageBoxSetHeadless(true);
        root = fs::temp_directory_path() / ("movane-bench-packs-" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "pac");
        // Names shaped like a title's: short sound names, longer picture paths.
        std::mt19937 rng(2024);
        char name[96];
        for (int i = 0; i < memberCount; ++i) {
            switch (rng() % 3) {
            case 0: std::snprintf(name, sizeof name, "se\\%06d.ogg", i); break;
            case 1: std::snprintf(name, sizeof name, "bg\\chapter%02u\\scene%06d.png", unsigned(rng() % 40), i); break;
            default: std::snprintf(name, sizeof name, "chara\\c%03u\\face\\f%06d_%u.png", unsigned(rng() % 200), i, unsigned(rng() % 9)); break;
            }
            names.push_back(name);
        }
        PackWriteOptions options;
        options.compression = PackCompression::never;
        options.repairRecords = false;
        for (int p = 0; p < packCount; ++p) {
            std::vector<PackInput> members;
            for (int i = p; i < memberCount; i += packCount)
                members.push_back({names[size_t(i)], {uint8_t(i)}});
            std::string error;
            fs::path out = (p % 2 ? root / "pac" : root) / ("data" + std::to_string(p) + ".mpf");
            if (writePack(members, out.string(), options, error) != 0)
                std::fprintf(stderr, "bench: %s\n", error.c_str());
        }
        queries.resize(lookupCount);
        for (uint32_t& q : queries)
            q = uint32_t(rng() % memberCount);
        applicationFolder = root.string();
    }
    ~Title()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Title& title()
{
    static Title t;
    return t;
}

void BM_IndexBuild_Packs(benchmark::State& state)
{
    Title& t = title();
    for (auto _ : state) {
        if (registerPacks() != 0)
            state.SkipWithError("registerPacks failed");
        benchmark::DoNotOptimize(packIndex.entries.data());
    }
    state.counters["members"] = double(packIndex.entries.size());
    (void)t;
}

void BM_IndexBuild_UnorderedMap(benchmark::State& state)
{
    Title& t = title();
    for (auto _ : state) {
        std::unordered_map<std::string, MemberPlace> map;
        for (size_t i = 0; i < t.names.size(); ++i)
            map.emplace(t.names[i], MemberPlace{uint32_t(i % packCount), i});
        benchmark::DoNotOptimize(map.size());
    }
}

void BM_Lookups_Packs(benchmark::State& state)
{
    Title& t = title();
    if (registerPacks() != 0)
        state.SkipWithError("registerPacks failed");
    for (auto _ : state) {
        int64_t found = 0;
        FileRequest request;
        for (uint32_t q : t.queries)
            found += findPackMember(request, t.names[q].c_str()) == 2 ? request.entryPosition : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * lookupCount);
}

void BM_Lookups_UnorderedMap(benchmark::State& state)
{
    Title& t = title();
    std::unordered_map<std::string, MemberPlace> map;
    for (size_t i = 0; i < t.names.size(); ++i)
        map.emplace(t.names[i], MemberPlace{uint32_t(i % packCount), i});
    for (auto _ : state) {
        int64_t found = 0;
        for (uint32_t q : t.queries) {
            auto it = map.find(t.names[q]);
            found += it != map.end() ? int64_t(it->second.offset) : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * lookupCount);
}

// The same lookups in alternating blocks, timed by processor time, so that a busy
// machine slows both sides alike; the counters give nanoseconds per lookup and the
// ratio index / map.
void BM_Lookups_Interleaved(benchmark::State& state)
{
    Title& t = title();
    if (registerPacks() != 0)
        state.SkipWithError("registerPacks failed");
    std::unordered_map<std::string, MemberPlace> map;
    for (size_t i = 0; i < t.names.size(); ++i)
        map.emplace(t.names[i], MemberPlace{uint32_t(i % packCount), i});
    constexpr size_t block = 20000;
    double indexSeconds = 0, mapSeconds = 0;
    int64_t found = 0;
    for (auto _ : state) {
        for (size_t start = 0; start < t.queries.size(); start += block) {
            size_t end = std::min(start + block, t.queries.size());
            std::clock_t c0 = std::clock();
            FileRequest request;
            for (size_t i = start; i < end; ++i)
                found += findPackMember(request, t.names[t.queries[i]].c_str()) == 2 ? request.entryPosition : 0;
            std::clock_t c1 = std::clock();
            for (size_t i = start; i < end; ++i) {
                auto it = map.find(t.names[t.queries[i]]);
                found += it != map.end() ? int64_t(it->second.offset) : 0;
            }
            std::clock_t c2 = std::clock();
            indexSeconds += double(c1 - c0) / CLOCKS_PER_SEC;
            mapSeconds += double(c2 - c1) / CLOCKS_PER_SEC;
        }
    }
    benchmark::DoNotOptimize(found);
    double lookups = double(state.iterations()) * lookupCount;
    state.counters["index_ns"] = indexSeconds / lookups * 1e9;
    state.counters["map_ns"] = mapSeconds / lookups * 1e9;
    state.counters["index/map"] = mapSeconds > 0 ? indexSeconds / mapSeconds : 0;
}

BENCHMARK(BM_IndexBuild_Packs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexBuild_UnorderedMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookups_Packs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookups_UnorderedMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookups_Interleaved)->Unit(benchmark::kMillisecond);

void printRatio(const BenchTimes& t, const char* what, const char* ours, const char* reference)
{
    double a = t.realOf(ours), b = t.realOf(reference);
    if (a > 0 && b > 0)
        std::printf("ratio %s: pack index %.2f ms, unordered_map %.2f ms, index/map = %.2f\n", what, a, b, a / b);
}

// The index against the map, from the medians when repeated.
void printRatios(const BenchTimes& t)
{
    printRatio(t, "index build", "BM_IndexBuild_Packs", "BM_IndexBuild_UnorderedMap");
    printRatio(t, "1M lookups ", "BM_Lookups_Packs", "BM_Lookups_UnorderedMap");
    for (const auto& [name, value] : t.counters)
        if (name.size() > 10 && name.compare(name.size() - 10, 10, ":index/map") == 0 && value > 0)
            std::printf("ratio lookups, interleaved by processor time: index/map = %.2f\n", value);
}

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithRatios(argc, argv, printRatios); }
