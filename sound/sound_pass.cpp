// The sound thread's pass: operations, fades, position tracking and refills.
#include "sound/sound_pass.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/scheduler.h"
#include "sound/mixer.h"
#include "sound/sound_channel.h"
#include "sound/sound_levels.h"
#include "sound/sound_queue.h"
#include "sound/sound_wave.h"

namespace {
// Set by applyBackgroundRule; while true, every playing channel is suspended and resume starts
// none of them.
bool enginePaused = false;
// Time of the previous pass, from which runSoundPass derives how long a held fade has to be
// shifted.
uint32_t lastPassTime = 0;
bool lastPassTimeSet = false;

// Script values are held to ±16777216 (2^24) before they reach the 32-bit fields and the fade
// arithmetic.
int32_t clampArgument(int64_t v) { return int32_t(std::clamp<int64_t>(v, -(1 << 24), 1 << 24)); }

// Effective volume: the channel's times each ancestor's / 256; a node that is not
// audible contributes 0.
double effectiveVolume(const ObjectNode* node)
{
    // The first record met is the node's own and counts its raw volume; each ancestor record
    // scales by volume / 256. Nodes without a record are skipped. Channel 128 under a group at 128
    // gives 64, which volumeCentibels turns into -2408.
    double v = 1.0;
    bool first = true;
    for (; node; node = node->parent) {
        const SoundChannel* c = channelOf(node);
        if (!c)
            continue;
        if (c->audible != 1)
            return 0.0;
        v *= first ? double(c->volume) : double(c->volume) / 256.0;
        first = false;
    }
    return first ? 0.0 : v;
}

// The effective volume of a channel whose own volume were 2: its groups still scale
// it, and a node that is not audible still silences it.
double quietVolume(const ObjectNode* node)
{
    // The node's own volume is replaced by 2, so under groups at 256 this gives 2 / 256 and
    // volumeCentibels gives -8428.
    double v = 2.0;
    for (const ObjectNode* n = node; n; n = n->parent) {
        const SoundChannel* c = channelOf(n);
        if (!c)
            continue;
        if (c->audible != 1)
            return 0.0;
        if (n != node)
            v *= double(c->volume) / 256.0;
    }
    return v;
}

bool chainPaused(const ObjectNode* node)
{
    for (; node; node = node->parent)
        if (const SoundChannel* c = channelOf(node); c && c->paused)
            return true;
    return false;
}

template <typename F>
int forEachChannel(ObjectNode* node, F&& f)
{
    // Depth-first over the children; group nodes are descended into but not passed to f, and the
    // first negative result from any channel ends the walk and is returned.
    for (ObjectNode* child = node->firstChild; child; child = child->next) {
        if (child->kind == objectGroup) {
            if (int r = forEachChannel(child, f); r < 0)
                return r;
        } else if (SoundChannel* c = channelOf(child)) {
            if (int r = f(child, *c); r < 0)
                return r;
        }
    }
    return 0;
}

template <typename F>
int forNodeAndBelow(ObjectNode* node, F&& f)
{
    // A group's own record is never passed to f, only the channels below it; opPauseNode therefore
    // sets the group's paused flag by itself.
    if (node->kind != objectGroup)
        return channelOf(node) ? f(node, *channelOf(node)) : 0;
    return forEachChannel(node, f);
}

void stopChannel(SoundChannel& c)
{
    // The file stays loaded, so a later play from idle only prepares the decoder again.
    releaseChannelBuffers(c);
    c.state = soundIdle;
    c.suspended = 0;
    c.playCount = 0;
    c.playedBytes = 0;
    c.activeLoopStartMs = c.activeLoopEndMs = 0;
}

// Starts the voice at the decoder's position: first half filled, levels applied.
int startVoice(ObjectNode* node, SoundChannel& c)
{
    // The voice must exist before refillHalf writes into it and before the levels are applied;
    // play starts last, once the first half holds samples.
    if (int r = createChannelVoice(c); r != 0)
        return r;
    if (int r = refillHalf(c); r != 0)
        return r;
    applyChannelVolume(node);
    applyChannelPanAndPitch(c);
    mixerPlayVoice(c.voice, true);
    return 0;
}

void suspend(SoundChannel& c, uint32_t now)
{
    // Channels that are not playing, or already suspended, are left as they are.
    if (c.state <= soundLoaded || c.suspended)
        return;
    if (c.voice >= 0) {
        // Cursor advance with wrap: with a 192000-byte ring, lastCursor 190000 and cursor 2000,
        // delta is -188000 + 192000 = 4000.
        int32_t cursor = int32_t(mixerVoiceCursor(c.voice));
        int32_t delta = cursor - c.lastCursor;
        if (delta < 0)
            delta += c.bufferBytes;
        c.playedBytes += delta;
    }
    releaseChannelBuffers(c);
    c.suspended = 1;
    // A time of 0 is stored as 1, so pausedAt is nonzero while the channel is suspended.
    c.pausedAt = now ? now : 1;
}

int resume(ObjectNode* node, SoundChannel& c)
{
    // Resumes only when no paused record on the path and no engine pause still holds the channel.
    if (!c.suspended || c.state <= soundLoaded || chainPaused(node) || enginePaused)
        return 0;
    c.suspended = 0;
    c.pausedAt = 0;
    c.silenceLeft = 0;
    int64_t end = loopEndBytes(c, c.activeLoopEndMs ? c.activeLoopEndMs : c.loopEndMs);
    // A position at or past the loop end resumes from byte 0.
    int64_t at = c.playedBytes >= end ? 0 : c.playedBytes;
    if (int r = seekChannelBytes(c, at); r != 0)
        return r;
    return startVoice(node, c);
}

int opLoadChannel(SoundQueueEntry& e, SoundChannel& c)
{
    // A channel that is not idle is stopped and 0 is returned, so runSoundQueue keeps this entry
    // and retries it on the next pass, when the channel is idle.
    if (c.state != soundIdle) {
        stopChannel(c);
        return 0;  // loaded on the next pass
    }
    std::free(c.fileBytes);
    c.fileBytes = nullptr;
    // The root channel gets its own copy of the silent wave; any other channel takes ownership of
    // the entry's bytes, and e.bytes is cleared so that runSoundQueue does not free them.
    if (e.node->orderKey == rootChannelKey) {
        size_t size = 0;
        const uint8_t* wave = silentWave(size);
        c.fileBytes = static_cast<uint8_t*>(std::malloc(size));
        if (!c.fileBytes)
            return -10210;
        std::memcpy(c.fileBytes, wave, size);
        c.fileLength = int64_t(size);
        c.format = soundFormatWave;
    } else {
        if (!e.bytes)
            return -1020;
        c.fileBytes = e.bytes;
        c.fileLength = e.byteCount;
        e.bytes = nullptr;
    }
    std::snprintf(c.name, sizeof c.name, "%s", e.text);
    c.loopsLeft = 0;
    c.pan = c.pitch = 256;
    c.startMs = c.loopStartMs = 0;
    c.playedBytes = 0;
    c.playCount = 0;
    c.activeLoopStartMs = c.activeLoopEndMs = 0;
    if (int r = prepareDecoder(c); r != 0)
        return r;
    c.state = soundLoaded;
    return 1;
}

int opPlayChannel(SoundQueueEntry& e, SoundChannel& c, uint32_t now)
{
    int32_t ms = clampArgument(e.value);
    // The swap puts the volume the fade-out started from back into fadeTo; the stop makes the
    // channel idle, and the retried play fades in to that volume from the start.
    if (c.state == soundFadingOut) {
        std::swap(c.fadeFrom, c.fadeTo);
        stopChannel(c);
        return 0;  // played from the start on the next pass
    }
    if (c.state == soundFadingIn || c.state == soundPlaying) {
        // A play while sounding fades from the current volume to fadeTo; the slope is taken over
        // the span from base (volumeRef while fading in), not from the current volume.
        int32_t base = c.state == soundFadingIn ? c.volumeRef : c.volume;
        c.fadeFrom = c.volume;
        c.fadeSlope = fadeSlopeOf(c.fadeTo - base, ms);
        c.fadeMs = ms;
        c.fadeStartTime = now;
        c.state = soundFadingIn;
        return 1;
    }
    if (c.state == soundIdle) {
        if (!c.fileBytes)
            return 1;  // nothing loaded: nothing to play
        if (int r = prepareDecoder(c); r != 0)
            return r;
    }
    c.silenceLeft = 0;
    c.playCount = 0;
    c.activeLoopStartMs = c.activeLoopEndMs = 0;
    // startMs is used only while it lies before the loop end; otherwise playback starts at 0.
    int64_t start = c.startMs < c.loopEndMs ? c.startMs : 0;
    if (int r = seekChannelMs(c, start); r != 0)
        return r;
    // The played position counts any pending silence as negative bytes.
    c.playedBytes = c.decoderPosition - c.silenceLeft;
    c.fadeFrom = 0;
    c.volume = 0;
    c.fadeMs = ms;
    // With ms of 0 or below, fadeVolumeAt returns fadeTo at once, so the slope given here is not
    // used.
    c.fadeSlope = ms > 0 ? fadeSlopeOf(c.fadeTo, ms) : c.fadeTo * 1024;
    c.fadeStartTime = now;
    c.state = soundFadingIn;
    c.suspended = 0;
    // The channel stays suspended while fading in; resume starts its voice when the pause that
    // holds it ends.
    if (chainPaused(e.node) || enginePaused) {
        c.suspended = 1;  // starts when the pause that holds it ends
        return 1;
    }
    if (int r = startVoice(e.node, c); r != 0)
        return r;
    return 1;
}

int opStopChannel(SoundQueueEntry& e, SoundChannel& c, uint32_t now)
{
    // Stopping a channel that is idle or only loaded completes at once.
    if (c.state < soundFadingIn)
        return 1;
    int32_t ms = clampArgument(e.value);
    int32_t base = c.state == soundFadingIn ? c.volumeRef : c.volume;
    c.fadeFrom = c.volume;
    c.fadeTo = 0;
    // The slope runs from base to 0: base 256 over 1000 ms gives -256 × 1024 / 1000 = -262.
    c.fadeSlope = fadeSlopeOf(-base, ms);
    c.fadeMs = ms;
    c.fadeStartTime = now;
    c.state = soundFadingOut;
    return 1;
}

int opPauseNode(SoundQueueEntry& e, uint32_t now)
{
    ObjectNode* node = e.node;
    // A nonzero value pauses the node and everything below it; zero unpauses.
    if (e.value) {
        forNodeAndBelow(node, [&](ObjectNode*, SoundChannel& c) {
            c.paused = 1;
            suspend(c, now);
            return 0;
        });
        if (SoundChannel* own = channelOf(node))
            own->paused = 1;
        return 1;
    }
    // While an ancestor is paused, an unpause does nothing, and the node's own flag stays set.
    if (node->parent && chainPaused(node->parent))
        return 1;  // a paused group still holds it
    if (SoundChannel* own = channelOf(node))
        own->paused = 0;
    int r = forNodeAndBelow(node, [&](ObjectNode* n, SoundChannel& c) {
        c.paused = 0;
        return resume(n, c);
    });
    return r < 0 ? r : 1;
}

// Fades, tracking and refill of one playing channel.
int serviceChannel(ObjectNode* node, SoundChannel& c, uint32_t now, uint32_t passed)
{
    if (c.state < soundFadingIn)
        return 0;
    // While held, the fade start moves forward by the time passed, so the fade goes on from the
    // same volume once released.
    bool held = c.suspended || enginePaused;
    if (c.state == soundFadingIn || c.state == soundFadingOut) {
        if (held) {
            c.fadeStartTime += passed;
        } else {
            bool done = false;
            c.volume = fadeVolumeAt(c.fadeFrom, c.fadeTo, c.fadeSlope, c.fadeMs, now - c.fadeStartTime, done);
            applyChannelVolume(node);
            if (done) {
                c.fadeDoneTime = now;
                if (c.state == soundFadingIn) {
                    c.state = soundPlaying;
                } else {
                    // After a fade-out the levels go back to 256, so the next play fades in to
                    // full volume.
                    c.volume = 256;
                    c.fadeFrom = 0;
                    c.fadeTo = c.volumeRef = 256;
                    stopChannel(c);
                    return 0;
                }
            }
        }
    }
    if (held || c.voice < 0)
        return 0;
    int32_t cursor = int32_t(mixerVoiceCursor(c.voice));
    int32_t delta = cursor - c.lastCursor;
    if (delta < 0)
        delta += c.bufferBytes;
    c.lastCursor = cursor;
    c.playedBytes += delta;
    int64_t end = loopEndBytes(c, c.activeLoopEndMs ? c.activeLoopEndMs : c.loopEndMs);
    // Loop wrap: with end at 100000, 100400 played and a loop start of 20000 bytes, playedBytes
    // becomes 20400.
    if (c.playedBytes >= end) {
        int32_t loopStart = c.activeLoopEndMs ? c.activeLoopStartMs : c.loopStartMs;
        int32_t loopEnd = c.activeLoopEndMs ? c.activeLoopEndMs : c.loopEndMs;
        c.activeLoopStartMs = c.activeLoopEndMs = 0;
        // When plays is set, the channel stops as the pass that would make playCount equal plays
        // ends.
        if (c.plays > 0 && c.playCount + 1 == c.plays) {
            stopChannel(c);
            return 0;
        }
        ++c.playCount;
        // A loop start at or after the loop end restarts the pass at byte 0.
        int64_t startBytes = loopStart < loopEnd ? alignedBytesOfMs(c, std::max(loopStart, 0)) : 0;
        c.playedBytes = startBytes + (c.playedBytes - end);
    }
    int32_t half = c.bufferBytes / 2;
    // Once the cursor has crossed into one half, the other half, which has just been played, is
    // refilled; nextHalf names the half to fill next, so each crossing refills exactly once.
    if (c.nextHalf == 1 && cursor < half) {
        c.fillOffset = half;
        c.nextHalf = 2;
        return refillHalf(c);
    }
    if (c.nextHalf == 2 && cursor >= half) {
        c.fillOffset = 0;
        c.nextHalf = 1;
        return refillHalf(c);
    }
    return 0;
}

void applyBackgroundRule(uint32_t now)
{
    // Without a windowActive hook the window counts as active. While runWhileInactive is 0, an
    // inactive window pauses the sound as pausedFlag does; otherwise only pausedFlag pauses it.
    bool inactive = schedulerHooks.windowActive && !schedulerHooks.windowActive();
    bool pause = runWhileInactive.load() == 0 ? (inactive || pausedFlag.load() != 0) : pausedFlag.load() != 0;
    // Channels are touched only when the pause state changes.
    if (pause == enginePaused || !soundRoot)
        return;
    enginePaused = pause;
    forEachChannel(soundRoot, [&](ObjectNode* n, SoundChannel& c) {
        if (pause)
            suspend(c, now);
        else
            resume(n, c);
        return 0;
    });
}
}  // namespace

void applyChannelVolume(ObjectNode* node)
{
    // A group's volume, or the root's, scales every channel below it, so each of them gets its
    // volume applied again.
    if (node->kind == objectGroup || node->parent == nullptr) {
        forEachChannel(node, [](ObjectNode* n, SoundChannel&) {
            applyChannelVolume(n);
            return 0;
        });
        return;
    }
    SoundChannel* c = channelOf(node);
    if (c && c->voice >= 0)
        mixerSetVoiceVolume(c->voice, volumeCentibels(effectiveVolume(node)));
}

void applyChannelPanAndPitch(SoundChannel& c)
{
    if (c.voice < 0)
        return;
    mixerSetVoicePan(c.voice, panCentibels(c.pan));
    mixerSetVoiceFrequency(c.voice, pitchFrequency(c.rate, c.pitch));
}

int executeSoundOperation(SoundQueueEntry& e, uint32_t now)
{
    SoundChannel* c = channelOf(e.node);
    if (!c)
        return 1;
    // Taken before the operation runs; loop, start, pan and pitch operations on an idle channel
    // are accepted and ignored.
    bool idle = c->state == soundIdle;
    switch (e.op) {
    case opLoad: return opLoadChannel(e, *c);
    case opPlay: return opPlayChannel(e, *c, now);
    case opPause: return opPauseNode(e, now);
    case opStop: return opStopChannel(e, *c, now);
    case opVolume:
        // Volume, fade target and reference are all set together, so a later fade has all three at
        // the new level.
        c->volume = c->fadeTo = c->volumeRef = clampArgument(e.value);
        applyChannelVolume(e.node);
        return 1;
    case opFadeTarget:
        // The previous target becomes the reference for the slope of a fade already under way.
        c->volumeRef = c->fadeTo;
        c->fadeTo = clampArgument(e.value);
        return 1;
    case opLoopCount:
        if (!idle)
            c->loopsLeft = std::max(clampArgument(e.value), 0);
        return 1;
    case opLoopEnd:
        if (!idle) {
            int32_t v = clampArgument(e.value);
            // Zero, negative or longer than the sound means the loop ends at the sound's length.
            c->loopEndMs = v <= 0 || v > c->lengthMs ? int32_t(c->lengthMs) : v;
        }
        return 1;
    case opStart:
        if (!idle)
            c->startMs = e.value < c->lengthMs ? clampArgument(e.value) : 0;
        return 1;
    case opLoopStart:
        if (!idle)
            c->loopStartMs = e.value >= 0 && e.value < c->lengthMs ? int32_t(e.value) : 0;
        return 1;
    case opPan:
        if (!idle) {
            c->pan = clampArgument(e.value);
            applyChannelPanAndPitch(*c);
        }
        return 1;
    case opPitch:
        if (!idle) {
            c->pitch = clampArgument(e.value);
            applyChannelPanAndPitch(*c);
        }
        return 1;
    case opUnload:
        unloadChannel(*c);
        stopChannel(*c);
        c->format = soundFormatNone;
        return 1;
    default:
        return 1;  // 13 and unknown operations complete at once
    }
}

int runSoundQueue(uint32_t now)
{
    SoundQueue& q = soundQueue;
    // The queue is a ring of soundQueueSize entries; a 0 result leaves the entry in place and
    // stops processing, so later entries keep their order.
    while (q.readPosition != q.writePosition) {
        SoundQueueEntry& e = q.entries[q.readPosition];
        int r = executeSoundOperation(e, now);
        if (r == 0)
            return 0;  // retried on the next pass; the rest waits behind it
        // Frees the entry's bytes unless opLoadChannel took them (null then).
        std::free(e.bytes);
        e.bytes = nullptr;
        e.done = 1;
        q.readPosition = (q.readPosition + 1) % soundQueueSize;
        ++q.completed;
        // A negative result still completes the entry before the error is returned.
        if (r < 0)
            return r;
    }
    return 0;
}

int runSoundPass(uint32_t now)
{
    // Zero on the first pass after a reset.
    uint32_t passed = lastPassTimeSet ? now - lastPassTime : 0;
    lastPassTime = now;
    lastPassTimeSet = true;
    // The pause state is settled before the queue runs, so play and pause operations see it.
    applyBackgroundRule(now);
    if (int r = runSoundQueue(now); r < 0)
        return r;
    if (!soundRoot)
        return 0;
    // Servicing stops at the first channel that returns a negative code.
    return forEachChannel(soundRoot, [&](ObjectNode* n, SoundChannel& c) { return serviceChannel(n, c, now, passed); });
}

void quietEveryChannel()
{
    if (!soundRoot)
        return;
    forEachChannel(soundRoot, [](ObjectNode* node, SoundChannel& c) {
        // Voices keep playing at the level of a volume of 2 within their groups while every
        // channel is marked idle.
        if (c.voice >= 0)
            mixerSetVoiceVolume(c.voice, volumeCentibels(quietVolume(node)));
        c.state = soundIdle;
        return 0;
    });
}

void releaseEveryChannel()
{
    if (!soundRoot)
        return;
    forEachChannel(soundRoot, [](ObjectNode*, SoundChannel& c) {
        // Each channel loses its voice and buffers; the files stay loaded.
        stopChannel(c);
        return 0;
    });
}

bool soundEnginePaused() { return enginePaused; }

// Clears the pause state and the pass clock; the next pass counts no elapsed time.
void resetSoundPass()
{
    enginePaused = false;
    lastPassTime = 0;
    lastPassTimeSet = false;
}
