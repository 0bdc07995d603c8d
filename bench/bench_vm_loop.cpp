// The script machine against Lua 5.4 on the same loop: ten million passes of an
// integer add and a compare. The script is compiled with mvtool (found beside this
// program in the build tree) and run by the real task walk, handlers and evaluator;
// Lua runs as a subprocess (Debian's lua5.4) and times itself with os.clock, once
// with a global counter (like the script's variable) and once with a local one.
// The ratios are printed at the end; the goal is the machine within 3x of Lua.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/scheduler.h"
#include "shell/product_tables.h"
#include "script/script_files.h"
#include "shell/roots.h"

namespace {

constexpr int passes = 10000000;

std::string scratchFolder;  // removed when the program ends

const char* loopScript =
    "int i = 0\n"
    "\n"
    "SYSTEM_START:\n"
    "    i = 0\n"
    "    while i < 10000000\n"
    "        i += 1\n"
    "    end\n"
    "    wait frames = 1\n"
    "    goto SYSTEM_START\n";

// mvtool beside this program (the build tree keeps its programs in one folder).
std::string mvtoolPath()
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "mvtool";
    std::string path(self, size_t(n));
    return path.substr(0, path.rfind('/') + 1) + "mvtool";
}

bool writeFile(const std::string& path, const char* text)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    bool ok = std::fputs(text, f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// CPU time of this thread: Lua's os.clock counts CPU time too, and the machine may be
// shared.
double secondsNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Compiles the loop title into a scratch folder; its path, or empty.
std::string compileTitle()
{
    char scratch[] = "/tmp/movane-bench-vm-XXXXXX";
    if (!mkdtemp(scratch))
        return {};
    std::string work = scratch;
    scratchFolder = work;
    if (mkdir((work + "/src").c_str(), 0700) != 0 || mkdir((work + "/src/scripts").c_str(), 0700) != 0)
        return {};
    if (!writeFile(work + "/src/title.cfg", "title = bench\nwidth = 128\nheight = 48\n") ||
        !writeFile(work + "/src/scripts/main.mvs", loopScript))
        return {};
    std::string command = "'" + mvtoolPath() + "' build --loose '" + work + "/src' '" + work + "/title' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return {};
    return work + "/title";
}

bool vmReady = false;
double vmSeconds = 0;

bool startTitle()
{
    static bool tried = false;
    if (tried)
        return vmReady;
    tried = true;
    std::string title = compileTitle();
    if (title.empty())
        return false;
    applicationFolder = title;
    workingFolder = title;
    if (installProductTables() != 0 || createRootTrees() != 0 || loadSystemScripts() != 0)
        return false;
    vmReady = true;
    return true;
}

void BM_VmLoop(benchmark::State& state)
{
    if (!startTitle()) {
        state.SkipWithError("the loop title could not be compiled or loaded (mvtool built?)");
        return;
    }
    auto* system = static_cast<TaskRecord*>(systemTaskNode()->record);
    double total = 0;
    for (auto _ : state) {
        // Each walk runs the whole loop, then the task waits a frame and starts over.
        system->frameWait = 0;
        ++passCount;
        double start = secondsNow();
        runTaskGroup(taskRoot);
        total += secondsNow() - start;
        if (stopFlag.load()) {
            state.SkipWithError("the loop title stopped with a report");
            return;
        }
    }
    vmSeconds = total / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * passes);
}

// Seconds Lua 5.4 takes for the loop, timed inside Lua; negative when lua5.4 is missing.
double luaSeconds(bool localCounter)
{
    std::string body = localCounter ? "local i = 0 while i < 10000000 do i = i + 1 end"
                                     : "i = 0 while i < 10000000 do i = i + 1 end";
    std::string command = "lua5.4 -e 'local t = os.clock() " + body + " io.write(os.clock() - t)' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    double seconds = -1;
    if (std::fscanf(pipe, "%lf", &seconds) != 1)
        seconds = -1;
    pclose(pipe);
    return seconds;
}

double luaGlobal = -1, luaLocal = -1;

void BM_LuaLoopGlobal(benchmark::State& state)
{
    for (auto _ : state) {
        luaGlobal = luaSeconds(false);
        if (luaGlobal < 0) {
            state.SkipWithError("lua5.4 is not installed");
            return;
        }
        state.SetIterationTime(luaGlobal);
    }
}

void BM_LuaLoopLocal(benchmark::State& state)
{
    for (auto _ : state) {
        luaLocal = luaSeconds(true);
        if (luaLocal < 0) {
            state.SkipWithError("lua5.4 is not installed");
            return;
        }
        state.SetIterationTime(luaLocal);
    }
}

BENCHMARK(BM_VmLoop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LuaLoopGlobal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_LuaLoopLocal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Prints the comparison once the benchmarks have run.
struct Summary {
    ~Summary()
    {
        if (!scratchFolder.empty() && scratchFolder.rfind("/tmp/movane-bench-vm-", 0) == 0)
            std::system(("rm -rf '" + scratchFolder + "'").c_str());
        if (vmSeconds <= 0 || luaGlobal <= 0 || luaLocal <= 0)
            return;
        std::printf("vm loop: %.3f s; lua5.4 global counter: %.3f s (ratio %.2f); local counter: %.3f s (ratio %.2f); goal <= 3\n",
                    vmSeconds, luaGlobal, vmSeconds / luaGlobal, luaLocal, vmSeconds / luaLocal);
    }
} summary;

}  // namespace
