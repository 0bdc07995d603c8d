// The input record file (--record writes it, --replay reads it): versioned text, one
// event a line, easy to write by hand.
//
//   movane-input 1
//   pads 1                  pads found at start-up (before the first frame)
//   seed 12345              the scripts' random seed (before the first frame)
//   frame 12 clock 400      events below reach frame 12's input step; the clock reading
//   key Enter down          a key by name or virtual-key code, down or up
//   button left down        left, right, middle, x1, x2 (or 1, 2, 4, 5, 6)
//   pointer 30 40           window 0, picture coordinates
//   wheel 120               wheel units (120 a notch, positive away from the player)
//   tap 30 40               a finger tap there: a left press
//   focus lost              the engine's window loses (or gains) the focus
//   pad 0 32767 0 5         pad j: x, y (0-65535), buttons (bit k-1: button k)
//   pad 0 unplugged
//
// '#' starts a comment line. Frames never go backwards.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ReplayKind : uint8_t { key, pointer, wheel, tap, focus, pad, padUnplugged };

struct ReplayEvent {
    uint64_t frame = 0;
    ReplayKind kind = ReplayKind::key;
    int32_t a = 0, b = 0, c = 0;  // key: code, down; pointer/tap: x, y; wheel: units; focus: gained; pad: j, x, y
    uint32_t buttons = 0;          // pad
};

struct ReplayFrameClock {
    uint64_t frame = 0;
    uint32_t millis = 0;
};

struct ReplayScript {
    int32_t pads = 0;
    bool seeded = false;
    uint32_t seed = 0;
    std::vector<ReplayEvent> events;        // in frame order
    std::vector<ReplayFrameClock> clocks;   // in frame order
};

// Reads a whole file's text. 0, or -1 with "NAME:LINE: what" in error.
int parseReplay(std::string_view text, const std::string& name, ReplayScript& out, std::string& error);

// The line of an event as the file writes it.
std::string replayEventLine(const ReplayEvent& e);
