/*
 * Runs row-banded pixel jobs on threads started once by startWorkers. setJobRunner fills a small
 * code-to-routine table that runJob searches. A dispatch writes each worker's JobRecord, signals
 * its start event and waits for its acknowledge before moving on, then waits on every done event.
 * dispatchMutex serialises dispatchJob, dispatchJobParts and stopWorkers, so a worker's record and
 * events serve one dispatch at a time.
 */
#include "present/worker_pool.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include "present/sync_event.h"

std::atomic<uint8_t> workerIdleFlag{0};

namespace {

struct Worker {
    JobRecord job{};
    AutoResetEvent start;
    AutoResetEvent acknowledge;
    AutoResetEvent done{true};
    std::thread thread;
};

struct RunnerEntry {
    int32_t jobCode;
    JobRunner runner;
};

constexpr int runnerCapacity = 16;
RunnerEntry runners[runnerCapacity];
int runnerCount = 0;

// Plain pointers: a process that exits without stopWorkers() must not run destructors
// of joinable threads (that would abort it).
Worker* workers[workerPoolCapacity];
int poolSize = 0;
// Set by stopWorkers only. Workers do not leave on the engine's stop flag: it can be
// withdrawn again, and a dispatch after the workers had left would wait for ever.
std::atomic<bool> poolStopping{false};
std::mutex dispatchMutex;  // one dispatch at a time

void runJob(const JobRecord& job)
{
    for (int i = 0; i < runnerCount; ++i) {
        if (runners[i].jobCode == job.jobCode) {
            runners[i].runner(job);
            return;
        }
    }
}

void workerLoop(Worker* w)
{
    for (;;) {
        workerIdleFlag.store(1);
        w->start.wait();
        workerIdleFlag.store(0);
        // Resetting done before acknowledging matters: once the dispatcher sees the
        // acknowledgement, done stays unsignalled until this job ends, so its done.wait cannot
        // return on the initial signal or an earlier one.
        w->done.reset();
        w->acknowledge.set();
        // Checked only after waking, so a stopping worker still acknowledges and signals done
        // before it returns.
        if (poolStopping.load()) {
            w->done.set();
            return;
        }
        runJob(w->job);
        w->done.set();
    }
}

}  // namespace

void setJobRunner(int32_t jobCode, JobRunner runner)
{
    for (int i = 0; i < runnerCount; ++i) {
        if (runners[i].jobCode == jobCode) {
            runners[i].runner = runner;
            return;
        }
    }
    // Once 16 codes are held, a new code is dropped without notice.
    if (runnerCount < runnerCapacity)
        runners[runnerCount++] = {jobCode, runner};
}

int startWorkers(int configuredMaximum, int processors)
{
    // A second call keeps the running pool, whatever its arguments.
    if (poolSize > 0)
        return poolSize;
    if (processors <= 0)
        processors = int(std::thread::hardware_concurrency());
    // Example: a maximum of 4 with 8 processors gives 4; a reported count of 0 becomes 1 through
    // max; a maximum of 0 or less is lifted to 1 by the clamp.
    int count = std::min(configuredMaximum, std::max(1, processors));
    count = std::clamp(count, 1, workerPoolCapacity);
    poolStopping.store(false);
    for (int i = 0; i < count; ++i) {
        workers[i] = new Worker();
        workers[i]->thread = std::thread(workerLoop, workers[i]);
    }
    poolSize = count;
    return count;
}

void stopWorkers()
{
    std::lock_guard<std::mutex> lock(dispatchMutex);
    poolStopping.store(true);
    for (int i = 0; i < poolSize; ++i)
        workers[i]->start.set();
    for (int i = 0; i < poolSize; ++i) {
        workers[i]->thread.join();
        delete workers[i];
        workers[i] = nullptr;
    }
    poolSize = 0;
    // Cleared again so a later startWorkers can start a new pool.
    poolStopping.store(false);
    workerIdleFlag.store(0);
}

int workerCount() { return poolSize; }

void dispatchJob(int32_t jobCode, const void* arguments, int32_t rows)
{
    std::lock_guard<std::mutex> lock(dispatchMutex);
    rows = std::max(rows, 0);
    if (poolSize == 0) {
        runJob(JobRecord{0, jobCode, 0, rows, arguments});
        return;
    }
    const int64_t n = poolSize;
    for (int i = 0; i < poolSize; ++i) {
        Worker& w = *workers[i];
        // Bounds are computed in 64 bits so i × rows cannot overflow; with rows 10 and 4 workers
        // the bands are 0–1, 2–4, 5–6 and 7–9.
        w.job = JobRecord{i, jobCode, int32_t(i * int64_t(rows) / n), int32_t((i + 1) * int64_t(rows) / n), arguments};
        w.start.set();
        w.acknowledge.wait();
    }
    for (int i = 0; i < poolSize; ++i)
        workers[i]->done.wait();
}

void dispatchJobParts(int32_t jobCode, const void* arguments, int32_t parts)
{
    std::lock_guard<std::mutex> lock(dispatchMutex);
    parts = std::max(parts, 0);
    // With parts 0 nothing runs; more parts than workers go to the calling thread as the single
    // band 0 .. parts - 1.
    if (poolSize < parts) {
        runJob(JobRecord{0, jobCode, 0, parts, arguments});
        return;
    }
    // Every worker started here is waited for, so each done event stays in step.
    for (int i = 0; i < parts; ++i) {
        Worker& w = *workers[i];
        w.job = JobRecord{i, jobCode, i, i + 1, arguments};
        w.start.set();
        w.acknowledge.wait();
    }
    for (int i = 0; i < parts; ++i)
        workers[i]->done.wait();
}
