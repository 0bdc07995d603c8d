// The four preload caches: files a script asked to keep in memory. Each cache keeps
// up to 512 files in order of use, oldest first; adding a 513th evicts the oldest,
// and adding a file the cache already holds makes it the newest without loading it
// again. Lookups (locateFile) try the caches before every other source.
#pragma once
#include <cstdint>

constexpr int preloadCacheCount = 4;
constexpr int preloadCacheSlots = 512;
constexpr int preloadNameCapacity = 260;

struct PreloadSlot {
    char name[preloadNameCapacity];  // the resolved canonical name
    uint8_t* bytes;                  // malloc'd, owned by the cache
    uint32_t length;
    uint8_t type;
};

struct PreloadCache {
    PreloadSlot slots[preloadCacheSlots];
    int32_t slotCount;
    uint64_t totalBytes;
};

extern PreloadCache preloadCaches[preloadCacheCount];

// Resolves name (kind 0 picture, 1 sound, 9 any file) and keeps the file in cache
// cacheNumber (0-3). 0 also when the name is not found (nothing happens); -1 when a
// pack cannot be opened, the load fails (reported) or the cache number is invalid.
int cacheAdd(int cacheNumber, const char* name, int kind);

// Frees a slot (name and bytes) and moves the later slots down one.
void cacheRemove(int cacheNumber, int slot);

// Empties every cache (tests; a new run).
void resetPreloadCaches();
