/*
 * Runs the sound passes either on a real thread or, under the virtual clock, stepped from the
 * frame step. soundThreadState is shared with the queue's wait loops under the engine lock: -1
 * while starting, 0 running, 1 ended. startSoundMachinery resets the queue and the pass, then
 * starts the thread and polls until it reports running. stopSoundMachinery requests the stop and
 * joins the thread, or in stepped mode releases the channels itself. A negative pass result goes
 * to soundThreadError, which sets the global stop flag and shows a text chosen by the error
 * number.
 */
#include "sound/sound_thread.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/engine_state.h"
#include "engine/message_box.h"
#include "engine/object_tree.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/thread_priority.h"
#include "sound/sound_pass.h"
#include "sound/sound_queue.h"

bool soundOn = false;
int8_t soundThreadState = -1;

namespace {
constexpr int stopQuietMillis = 20;
std::thread soundThread;
std::atomic<bool> stopRequested{false};
std::atomic<bool> failed{false};
bool stepped = false;
uint64_t startMicros = 0;
uint64_t renderedFrames = 0;

void threadMain()
{
    lowerThreadPriority();
    {
        std::lock_guard<std::recursive_mutex> hold(engineLock);
        soundThreadState = 0;
    }
    // Between passes the thread sleeps outside the lock, 3 ms while entries wait and 20 ms
    // otherwise, so commands can queue in the meantime.
    while (!stopFlag.load() && !stopRequested.load()) {
        bool pending;
        {
            std::lock_guard<std::recursive_mutex> hold(engineLock);
            pending = soundQueuePending();
        }
        clockSleepMillis(pending ? 3 : 20);
        int r;
        {
            std::lock_guard<std::recursive_mutex> hold(engineLock);
            r = runSoundPass(clockMillis());
        }
        if (r < 0) {
            soundThreadError(r);
            break;
        }
    }
    // The last pass turns every channel down and idles it; the lock is then held for
    // 20 ms while the quiet voices play on, so the sound ends without a click and no
    // command reaches a channel before it is released.
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    quietEveryChannel();
    clockSleepMillis(stopQuietMillis);
    releaseEveryChannel();
    soundThreadState = 1;
}

struct ErrorRow {
    // Unused slots are 0, and errorFormat skips 0, so 0 never matches a row.
    int numbers[6];
    const char* text;
};
// The texts by error number; the numbers of a row end at 0.
const ErrorRow errorRows[] = {
    {{90001, 90002}, "エラー番号：%d\n\noggデコードエラーです。"},
    {{3050}, "エラー番号：%d\n\nサウンドバッファをアンロックできませんでした。"},
    {{3040}, "エラー番号：%d\n\nサウンドバッファをロックできませんでした。"},
    {{3030}, "エラー番号：%d\n\nサウンドバッファに書き込みできませんでした。"},
    {{3020, 2020}, "エラー番号：%d\n\noggファイルをシークできませんでした。"},
    {{3010, 2010}, "エラー番号：%d\n\noggファイルを正しく開けませんでした。"},
    {{1120}, "エラー番号：%d\n\nDirectSoundバッファ作成エラーです。"},
    {{1090, 1070}, "エラー番号：%d\n\nDirectSoundバッファが確保できませんでした。"},
    {{1080, 1060}, "エラー番号：%d\n\nDirectSoundバッファエラーです。"},
    {{1050}, "エラー番号：%d\n\noggファイルの詳細を取得できませんでした。"},
    {{1040}, "エラー番号：%d\n\nシークできないoggファイルでした。"},
    {{1030}, "エラー番号：%d\n\noggファイルとして正しく認識できませんでした。"},
    {{1020}, "エラー番号：%d\n\nファイルが開けませんでした。"},
    {{1010, 430, 410, 330, 310, 1}, "エラー番号：%d\n\nサウンドバッファがありませんでした。"},
    {{440, 120, 110}, "エラー番号：%d\n\nサウンド再生エラーです。"},
    {{420, 340, 320}, "エラー番号：%d\n\nサウンド再生位置取得エラーです。"},
};
const char* otherErrorText =
    "エラー番号：%d\n\nサウンド関係で内部エラーが発生しました。処理を停止します。\n\n"
    "このエラーが発生した場合、宜しければエラー番号と一緒に\nシステム制作者までご報告いただけますと非常に助かります。";
const char* chainedText = "複数曲連結OGGには対応していません。";

// The first row holding the number wins; unknown numbers get the general text.
const char* errorFormat(int number)
{
    for (const ErrorRow& row : errorRows)
        for (int n : row.numbers)
            if (n != 0 && n == number)
                return row.text;
    return otherErrorText;
}
}  // namespace

void soundErrorText(int code, char* out, size_t cap)
{
    // Codes are negative: -3020 becomes 3020, which picks the row of 3020 and 2020 and is printed
    // into it.
    int number = -code;
    // 1045 has its own text, with no number in it.
    if (number == 1045) {
        std::snprintf(out, cap, "%s", chainedText);
        return;
    }
    std::snprintf(out, cap, errorFormat(number), number);
}

void soundThreadError(int code)
{
    // failed is set so soundEndedRun can tell that an error ended the run; the stop flag ends the
    // thread loop and every queue wait.
    failed = true;
    stopFlag.store(1);
    int number = -code;
    if (number == 1045)
        showMessageBox("DEBUG Message", "%s", {chainedText});
    else
        showMessageBox("DEBUG Message", errorFormat(number), {number});
}

bool soundThreadFailed() { return failed.load(); }

int startSoundMachinery()
{
    resetSoundQueue();
    resetSoundPass();
    stopRequested = false;
    failed = false;
    stepped = clockIsVirtual();
    // Under the virtual clock no thread starts; the state goes straight to running and frames are
    // counted from now.
    if (stepped) {
        startMicros = clockMicros();
        renderedFrames = 0;
        soundThreadState = 0;
        return 0;
    }
    // The state is set to -1 before the thread starts, so the loop below waits for the thread's
    // own store of 0.
    soundThreadState = -1;
    soundThread = std::thread(threadMain);
    while (true) {
        {
            std::lock_guard<std::recursive_mutex> hold(engineLock);
            if (soundThreadState != -1)
                return 0;
        }
        clockSleepMillis(1);
    }
}

void stopSoundMachinery()
{
    if (stepped) {
        std::lock_guard<std::recursive_mutex> hold(engineLock);
        if (soundThreadState == 0) {
            releaseEveryChannel();
            soundThreadState = 1;
        }
        return;
    }
    stopRequested = true;
    if (soundThread.joinable())
        soundThread.join();
}

bool soundThreadRunning()
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    return soundThreadState == 0;
}

void waitForSoundThread()
{
    // In stepped mode no thread drains the queue, so the waiting command runs the queued
    // operations itself.
    if (!stepped) {
        clockSleepMillis(1);
        return;
    }
    int r;
    {
        std::lock_guard<std::recursive_mutex> hold(engineLock);
        r = runSoundQueue(clockMillis());
    }
    if (r < 0)
        soundThreadError(r);
}

void steppedSoundFrame()
{
    if (!stepped || soundThreadState != 0)
        return;
    int r;
    {
        std::lock_guard<std::recursive_mutex> hold(engineLock);
        r = runSoundPass(clockMillis());
    }
    if (r < 0) {
        soundThreadError(r);
        return;
    }
    // Due frames are the elapsed microseconds × the output rate / 10^6: 20000 µs at 48000 Hz give
    // 960. Only the difference since the last step is rendered.
    uint64_t due = (clockMicros() - startMicros) * uint64_t(audioOutputRate) / 1000000u;
    if (due > renderedFrames && soundOn)
        audioStep(int(due - renderedFrames));
    // This advances even when sound is off, so no backlog builds up.
    renderedFrames = due;
}
