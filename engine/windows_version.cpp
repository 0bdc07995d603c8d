/*
 * Maps a build number to a version code by scanning inclusive ranges of its low 16 bits; builds
 * not listed, and the running system, get the newest code, 255.
 */
#include "engine/windows_version.h"

namespace {
struct BuildRange {
    uint16_t first;
    uint16_t last;
    uint8_t code;
};

// Each range is inclusive and the scan takes the first match, so the rows need not be sorted.
constexpr BuildRange buildCodes[] = {
    {950, 950, 1},     {1111, 1111, 2},   {1212, 1212, 3},   {1214, 1214, 4},   {1057, 1057, 12},
    {1381, 1381, 13},  {1998, 1998, 20},  {2222, 2222, 21},  {3000, 3000, 30},  {2195, 2195, 40},
    {2211, 2211, 45},  {2223, 2223, 45},  {2239, 2239, 45},  {2247, 2247, 45},  {2250, 2250, 45},
    {2257, 2257, 45},  {2600, 2600, 50},  {3790, 3790, 60},  {5219, 5219, 65},  {5260, 5260, 65},
    {5270, 5270, 65},  {5381, 5381, 65},  {5384, 5384, 65},  {5536, 5536, 65},  {5568, 5568, 65},
    {5600, 5600, 65},  {5743, 5743, 65},  {6000, 6002, 70},  {6801, 6801, 80},  {7000, 7000, 80},
    {7100, 7100, 80},  {7600, 7600, 80},  {8158, 8158, 90},  {8250, 8250, 90},  {8375, 8375, 90},
    {9200, 9200, 90},  {9374, 9374, 91},  {9600, 9600, 91},
};
}  // namespace

uint8_t windowsVersionCodeOfBuild(uint32_t build)
{
    // Only the low 16 bits count: 0x10000 + 2600 matches the row for 2600.
    uint32_t low = build & 0xFFFFu;
    for (const BuildRange& r : buildCodes)
        if (low >= r.first && low <= r.last)
            return r.code;
    return newestWindowsVersionCode;
}

uint8_t currentWindowsVersionCode() { return newestWindowsVersionCode; }
