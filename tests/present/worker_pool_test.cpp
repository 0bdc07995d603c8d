// The worker pool: bands, completion before the dispatch returns, worker counts,
// unknown job codes, the idle byte, and a stop request that is withdrawn again.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "engine/engine_state.h"
#include "platform/clock.h"
#include "present/worker_pool.h"

namespace {

constexpr int32_t testJob = 900;

// What the test job saw: each band and the thread that ran it, and every row once.
struct Seen {
    std::mutex lock;
    std::vector<JobRecord> bands;
    std::set<std::thread::id> threads;
    std::vector<int> rowHits;
    std::atomic<int> finished{0};
};

void recordBand(const JobRecord& job)
{
    auto& seen = *static_cast<Seen*>(const_cast<void*>(job.arguments));
    clockSleepMillis(2);  // a slow band must still be waited for
    std::lock_guard<std::mutex> g(seen.lock);
    seen.bands.push_back(job);
    seen.threads.insert(std::this_thread::get_id());
    for (int32_t r = job.firstRow; r < job.endRow; ++r)
        seen.rowHits[size_t(r)] += 1;
    seen.finished += 1;
}

class WorkerPool : public ::testing::Test {
protected:
    void SetUp() override { setJobRunner(testJob, recordBand); }
    void TearDown() override
    {
        stopWorkers();
        stopFlag = 0;
    }
    // Runs the test job over rows; the record lives until the next run.
    Seen& run(int32_t rows)
    {
        seen = std::make_unique<Seen>();
        seen->rowHits.assign(size_t(rows), 0);
        dispatchJob(testJob, seen.get(), rows);
        return *seen;
    }
    std::unique_ptr<Seen> seen;
};

}  // namespace

TEST_F(WorkerPool, CountFollowsProcessorsAndConfiguredMaximum)
{
    struct Case {
        int maximum, processors, count;
    } cases[] = {{4, 8, 4}, {4, 2, 2}, {4, 1, 1}, {1, 8, 1}, {4, -1, 0}, {100, 100, 64}};
    for (const Case& c : cases) {
        int expected = c.count ? c.count : std::min(4, std::max(1, int(std::thread::hardware_concurrency())));
        EXPECT_EQ(startWorkers(c.maximum, c.processors), expected) << c.maximum << " " << c.processors;
        EXPECT_EQ(workerCount(), expected);
        stopWorkers();
        EXPECT_EQ(workerCount(), 0);
    }
}

TEST_F(WorkerPool, DispatchSplitsRowsIntoBandsAndWaitsForAll)
{
    ASSERT_EQ(startWorkers(4, 4), 4);
    Seen& seen = run(10);
    EXPECT_EQ(seen.finished.load(), 4);  // every band done when the dispatch returned
    EXPECT_EQ(seen.threads.size(), 4u);
    std::vector<std::pair<int, int>> bands(4);
    for (const JobRecord& b : seen.bands) {
        EXPECT_EQ(b.jobCode, testJob);
        bands[size_t(b.workerIndex)] = {b.firstRow, b.endRow};
    }
    EXPECT_EQ(bands, (std::vector<std::pair<int, int>>{{0, 2}, {2, 5}, {5, 7}, {7, 10}}));
    for (int hits : seen.rowHits)
        EXPECT_EQ(hits, 1);
    // Fewer rows than workers: some bands are empty, every row still runs once.
    Seen& few = run(3);
    EXPECT_EQ(few.finished.load(), 4);
    for (int hits : few.rowHits)
        EXPECT_EQ(hits, 1);
}

TEST_F(WorkerPool, OneWorkerRunsTheJobAsOneBand)
{
    ASSERT_EQ(startWorkers(4, 1), 1);
    Seen& seen = run(7);
    ASSERT_EQ(seen.bands.size(), 1u);
    EXPECT_EQ(seen.bands[0].firstRow, 0);
    EXPECT_EQ(seen.bands[0].endRow, 7);
    EXPECT_NE(*seen.threads.begin(), std::this_thread::get_id());
}

TEST_F(WorkerPool, WithoutWorkersTheCallerRunsTheJob)
{
    Seen& seen = run(5);
    ASSERT_EQ(seen.bands.size(), 1u);
    EXPECT_EQ(seen.bands[0].endRow, 5);
    EXPECT_EQ(*seen.threads.begin(), std::this_thread::get_id());
}

TEST_F(WorkerPool, UnknownJobCodeDoesNothing)
{
    ASSERT_EQ(startWorkers(2, 2), 2);
    Seen unused;
    unused.rowHits.assign(4, 0);
    dispatchJob(testJob + 1, &unused, 4);
    EXPECT_EQ(unused.finished.load(), 0);
    EXPECT_EQ(run(4).finished.load(), 2);  // the pool still works afterwards
}

TEST_F(WorkerPool, IdleByteIsSetWhileWorkersWait)
{
    ASSERT_EQ(startWorkers(2, 2), 2);
    run(2);
    for (int i = 0; i < 1000 && workerIdleFlag.load() == 0; ++i)
        clockSleepMillis(1);
    EXPECT_EQ(workerIdleFlag.load(), 1);
}

TEST_F(WorkerPool, WithdrawnStopRequestDoesNotStrandADispatch)
{
    // A fatal report sets the stop flag and a later non-fatal one clears it again; the
    // workers must still be there for the next frame.
    ASSERT_EQ(startWorkers(2, 2), 2);
    stopFlag = 1;
    EXPECT_EQ(run(4).finished.load(), 2);
    stopFlag = 0;
    EXPECT_EQ(run(4).finished.load(), 2);
}

TEST_F(WorkerPool, ManyDispatchesInARow)
{
    ASSERT_EQ(startWorkers(4, 4), 4);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(run(16).finished.load(), 4) << "dispatch " << i;
    }
}

// A job of parts (the .mcg decoders' two halves): part i runs on worker i and nothing
// else runs; with fewer workers than parts the caller runs every part as one band; a
// band job dispatched afterwards still waits for every worker.
TEST_F(WorkerPool, PartsRunOnePerWorkerOrInOrderOnTheCaller)
{
    for (int workers : {1, 2, 4}) {
        SCOPED_TRACE(workers);
        ASSERT_EQ(startWorkers(workers, workers), workers);
        seen = std::make_unique<Seen>();
        seen->rowHits.assign(2, 0);
        dispatchJobParts(testJob, seen.get(), 2);
        EXPECT_EQ(seen->rowHits, std::vector<int>({1, 1}));
        if (workers == 1) {
            ASSERT_EQ(seen->bands.size(), 1u);
            EXPECT_EQ(seen->threads.count(std::this_thread::get_id()), 1u);
        } else {
            ASSERT_EQ(seen->bands.size(), 2u);
            for (const JobRecord& band : seen->bands)
                EXPECT_EQ(band.workerIndex, band.firstRow);
            EXPECT_EQ(seen->threads.count(std::this_thread::get_id()), 0u);
        }
        EXPECT_EQ(run(8).finished.load(), workers);
        stopWorkers();
    }
}
