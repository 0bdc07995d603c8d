// The worker pool: one to four threads (room for 64) that run pixel jobs for the
// compositor, the scalers, the drawing command and the picture decoders. A dispatch
// cuts a job into horizontal bands, one per worker, and returns only when every band
// is done, so a job's pictures and tables are never touched by anything else while it
// runs. Workers wait between jobs; only the thread that runs the frame tick dispatches.
//
// Each worker has a start, an acknowledge and a done event (auto-reset; done starts
// signalled). A worker sets the idle flag and waits for start, clears the flag,
// resets done, acknowledges, runs its band and signals done. The dispatcher starts
// each worker in turn, waiting for its acknowledgement, then waits for every done.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int workerPoolCapacity = 64;
constexpr int defaultWorkerMaximum = 4;

// Job codes the workers know.
enum JobCode : int32_t {
    jobNearestScale = 11,
    jobBilinearScale = 21,
    jobDrawing = 41,
    jobBlendOpaque = 101,       // family A
    jobBlendOpaqueMask = 102,   // family C
    jobBlendAlpha = 103,        // family B
    jobBlendAlphaMask = 104,    // family D
    jobMcgPart = 1000,          // 1000..1003: the .mcg part decoders
};

// One worker's share of a job.
struct JobRecord {
    int32_t workerIndex;
    int32_t jobCode;
    int32_t firstRow;         // the band: rows firstRow .. endRow - 1 of the job
    int32_t endRow;
    const void* arguments;    // the dispatcher's argument block; read-only while the job runs
};

using JobRunner = void (*)(const JobRecord& job);

// Set while a worker waits for work (read by the message pump in script-thread mode).
extern std::atomic<uint8_t> workerIdleFlag;

// Names the routine that runs a job code (start-up; at most 16 codes). A code without
// a routine does nothing.
void setJobRunner(int32_t jobCode, JobRunner runner);

// Starts min(configuredMaximum, max(1, processors)) workers, at most 64; the
// configured maximum is 4, or 1 when the engine configuration asks for one thread.
// processors <= 0 means the machine's count. Returns the worker count.
int startWorkers(int configuredMaximum = defaultWorkerMaximum, int processors = 0);

// Makes every worker leave its loop and waits for them (shutdown; tests).
void stopWorkers();

// Number of running workers (0 before start).
int workerCount();

// Runs a job over rows 0 .. rows - 1 on all workers and returns when all bands are
// done. Worker i gets rows i x rows / n .. (i + 1) x rows / n - 1. Without started
// workers the calling thread runs the job as one band.
void dispatchJob(int32_t jobCode, const void* arguments, int32_t rows);

// Runs parts 0 .. parts - 1 of a job, part i on worker i as the band i .. i, and
// returns when they are done; the other workers stay idle. With fewer workers than
// parts the calling thread runs all of them as one band, in order.
void dispatchJobParts(int32_t jobCode, const void* arguments, int32_t parts);
