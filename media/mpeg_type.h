// The MPEG type test: which kind of program stream a file holds, by its first bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum MpegType : int {
    mpegTypeMissing = 0,  // the file cannot be opened
    mpegType1 = 1,        // MPEG-1 program stream
    mpegType2 = 2,        // MPEG-2 program stream
    mpegTypeOther = 255,
};

// The type of a file whose first bytes (up to 5) are given.
int mpegTypeOfBytes(const uint8_t* bytes, size_t count);
// The type of the file sjisName, relative to the host folder base.
int mpegTypeOfFile(const std::string& base, const char* sjisName);
