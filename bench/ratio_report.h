// The shared main of the benchmark programs that end with their ratios: the runs are
// shown as usual, each benchmark's time is kept (the median when the runs are
// repeated, else the single run), and when all have run the program's own printer
// reads them and prints its "ratio:" lines.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

struct BenchTimes {
    // By benchmark name with its arguments ("BM_Evaluate/3"), in the benchmark's time unit.
    std::map<std::string, double> cpu, real;
    // By "name:counter".
    std::map<std::string, double> counters;

    double cpuOf(const std::string& name) const { return find(cpu, name); }
    double realOf(const std::string& name) const { return find(real, name); }
    double counterOf(const std::string& name, const std::string& counter) const
    {
        return find(counters, name + ":" + counter);
    }

private:
    static double find(const std::map<std::string, double>& m, const std::string& name)
    {
        auto it = m.find(name);
        return it == m.end() ? 0 : it->second;
    }
};

using RatioPrinter = void (*)(const BenchTimes& times);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(RatioPrinter printer) : printer_(printer) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            bool single = run.run_type == Run::RT_Iteration && !medianSeen_.count(nameOf(run));
            if (!median && !single)
                continue;
            std::string name = nameOf(run);
            if (median)
                medianSeen_[name] = true;
            times_.cpu[name] = run.GetAdjustedCPUTime();
            times_.real[name] = run.GetAdjustedRealTime();
            for (const auto& [counter, value] : run.counters)
                times_.counters[name + ":" + counter] = value.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        printer_(times_);
    }

private:
    static std::string nameOf(const Run& run)
    {
        const std::string& args = run.run_name.args;
        return args.empty() ? run.run_name.function_name : run.run_name.function_name + "/" + args;
    }

    RatioPrinter printer_;
    BenchTimes times_;
    std::map<std::string, bool> medianSeen_;
};

inline int runBenchmarksWithRatios(int argc, char** argv, RatioPrinter printer)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(printer);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
