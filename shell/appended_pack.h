// A title shipped as one file: a copy of the runtime with a pack appended behind it.
//
//   [runtime executable][header at O: "MVER", u32 pack start - O, u32 screen-saver flag]
//   [pack ...][trailer: u64 O, "MVAPPEND"]
//
// All numbers little-endian. The 16-byte trailer closes the file; it stands in for the
// resource that carries O on other systems. A runtime without the trailer is an
// ordinary runtime that plays a title folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t appendedTrailerSize = 16;
constexpr char appendedTrailerMagic[8] = {'M', 'V', 'A', 'P', 'P', 'E', 'N', 'D'};
constexpr size_t appendedHeaderSize = 12;
constexpr char appendedHeaderMagic[4] = {'M', 'V', 'E', 'R'};

struct AppendedPack {
    uint64_t packOffset = 0;  // where the pack starts in the file
    uint64_t packSize = 0;    // up to the trailer
    bool screenSaver = false;
};

enum AppendedResult : int {
    appendedNone = 0,      // an ordinary runtime
    appendedFound = 1,
    appendedDamaged = -1,  // the trailer names data that is not there
};

// Looks for an appended pack in the file at hostPath.
int detectAppendedPack(const std::string& hostPath, AppendedPack& pack);

// The header and trailer for a pack placed at packOffset behind a runtime of
// runtimeSize bytes (for the toolkit and tests).
void writeAppendedHeader(uint8_t out[appendedHeaderSize], uint64_t runtimeSize, uint64_t packOffset, bool screenSaver);
void writeAppendedTrailer(uint8_t out[appendedTrailerSize], uint64_t runtimeSize);
