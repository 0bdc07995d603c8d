// Frame pacing: keeps the frame rate (60 per second unless a script sets another) by
// sleeping until the next frame is due, and decides when a late frame lets the next
// one skip composing and presenting. The interval is carried in 16.16 fixed point, so
// at 60 frames per second the whole milliseconds run 16, 17, 17, ... and 60 frames
// take 1000 ms. Under the virtual clock the wait moves the clock instead of sleeping.
//
// It also counts paced and presented frames per second (the achieved rates scripts
// read) and holds the pacing-wait flag that the message pump reads in script-thread
// mode.
#pragma once
#include <atomic>
#include <cstdint>

struct FramePacing {
    int32_t frameRate = 60;     // frames per second
    uint8_t frameSkip = 1;      // a frame late by 3 intervals skips the next one
    uint32_t accumulator = 0;   // 16.16: the low 16 bits carry the fraction of a millisecond
    uint32_t scheduleBase = 0;  // clock value at which the current frame was due
    uint32_t frameTime = 0;     // the current frame's time, for script timers
    uint32_t lastElapsed = 0;   // milliseconds between the last two pacing steps' due times
    uint32_t pacedCount = 0, presentedCount = 0;  // in the current second
    uint32_t secondStart = 0;
    uint32_t previousPaced = 0, previousPresented = 0;  // the previous second's counts
};

extern FramePacing framePacing;

// Set while the pacing step waits (read by the message pump in script-thread mode).
extern std::atomic<uint8_t> pacingWaitFlag;
// Set while the window procedure runs; pacing in script-thread mode waits for it.
extern std::atomic<uint8_t> insideWindowProcedure;

// Clears the pacing state and starts the schedule and the counting second at now.
void resetFramePacing(uint32_t now);

// Once per frame, after composing: waits until the frame is due. Returns 1 when the
// next frame is to run its scripts only (neither composed nor presented), else 0.
int paceFrameAt(uint32_t now);
// The same at the clock's current time.
int paceFrameNow();

// Counts a presented frame (after presenting).
void countPresentedFrame();

// The frame-rate command: a rate (frames per second; values below 1 count as 1) and
// the frame-skip switch, each when given. Setting a rate moves the current counts to
// the previous second's and restarts the second.
void setFrameRate(bool hasRate, int64_t rate, bool hasSkip, int64_t skip);
