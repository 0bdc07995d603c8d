// The main thread's call queue: each waiting thread owns its entry (on its stack) and
// leaves only when the entry is done or withdrawn, so the queue never holds a dead one.
#include "platform/main_thread_calls.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

enum class CallState : uint8_t { queued, running, done };

struct QueuedCall {
    MainThreadCall call;
    void* context;
    int result = 0;
    CallState state = CallState::queued;
};

std::mutex queueLock;
std::condition_variable callDone;
std::deque<QueuedCall*> queue;  // under queueLock

std::atomic<bool> mainMarked{false};
std::thread::id mainId;  // written once, before mainMarked is set

constexpr auto abandonPoll = std::chrono::milliseconds(5);

}  // namespace

void mainThreadMark()
{
    mainId = std::this_thread::get_id();
    mainMarked.store(true);
}

bool onMainThread() { return !mainMarked.load() || std::this_thread::get_id() == mainId; }

int runOnMainThread(MainThreadCall call, void* context, AbandonCheck abandon, int abandonedResult)
{
    if (onMainThread())
        return call(context);
    QueuedCall entry{call, context};
    std::unique_lock<std::mutex> hold(queueLock);
    queue.push_back(&entry);
    for (;;) {
        if (callDone.wait_for(hold, abandonPoll, [&] { return entry.state == CallState::done; }))
            return entry.result;
        if (entry.state == CallState::queued && abandon && abandon()) {
            for (auto it = queue.begin(); it != queue.end(); ++it)
                if (*it == &entry) {
                    queue.erase(it);
                    break;
                }
            return abandonedResult;
        }
    }
}

int runMainThreadCalls()
{
    int count = 0;
    std::unique_lock<std::mutex> hold(queueLock);
    while (!queue.empty()) {
        QueuedCall* entry = queue.front();
        queue.pop_front();
        entry->state = CallState::running;
        hold.unlock();
        int result = entry->call(entry->context);
        hold.lock();
        entry->result = result;
        entry->state = CallState::done;
        callDone.notify_all();
        ++count;
    }
    return count;
}

bool mainThreadCallsPending()
{
    std::lock_guard<std::mutex> hold(queueLock);
    return !queue.empty();
}
