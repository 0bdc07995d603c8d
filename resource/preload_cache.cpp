/*
 * Keeps the preload caches' slots ordered oldest first. cacheAdd resolves a name; a file this
 * cache already holds is moved to the end, and any other is loaded and appended, evicting slot 0
 * when the cache is full. cacheRemove frees a slot's bytes and closes the gap, and totalBytes
 * follows the sum of slot lengths.
 */
#include "resource/preload_cache.h"

#include <cstdlib>
#include <cstring>

#include "resource/file_request.h"

PreloadCache preloadCaches[preloadCacheCount];

namespace {

bool validCache(int cacheNumber) { return cacheNumber >= 0 && cacheNumber < preloadCacheCount; }

// Moves slot to the end of the cache (it becomes the newest), keeping its bytes.
void makeNewest(PreloadCache& cache, int slot)
{
    // With 4 slots and slot 1, slots 2 and 3 move down to 1 and 2 and the old slot 1 becomes slot
    // 3.
    PreloadSlot moved = cache.slots[slot];
    std::memmove(&cache.slots[slot], &cache.slots[slot + 1], sizeof(PreloadSlot) * size_t(cache.slotCount - slot - 1));
    cache.slots[cache.slotCount - 1] = moved;
}

}  // namespace

void cacheRemove(int cacheNumber, int slot)
{
    if (!validCache(cacheNumber))
        return;
    PreloadCache& cache = preloadCaches[cacheNumber];
    if (slot < 0 || slot >= cache.slotCount)
        return;
    std::free(cache.slots[slot].bytes);
    cache.totalBytes -= cache.slots[slot].length;
    std::memmove(&cache.slots[slot], &cache.slots[slot + 1], sizeof(PreloadSlot) * size_t(cache.slotCount - slot - 1));
    --cache.slotCount;
    // Clearing the vacated last slot keeps no stale pointer to the freed bytes.
    cache.slots[cache.slotCount] = PreloadSlot{};
}

int cacheAdd(int cacheNumber, const char* name, int kind)
{
    if (!validCache(cacheNumber))
        return -1;
    PreloadCache& cache = preloadCaches[cacheNumber];
    FileRequest request;
    char resolved[preloadNameCapacity];
    int found = resolveMediaName(request, resolved, sizeof resolved, name, kind);
    if (found == 1)
        return 0;
    if (found < 0)
        return -1;
    // Only a hit in this same cache is reordered; any other source goes through loadFile below.
    if (request.source == fileSourceCache && request.cacheNumber == cacheNumber) {
        makeNewest(cache, request.cacheSlot);
        return 0;
    }
    if (loadFile(request, resolved) != 0)
        return -1;
    // Eviction comes after a successful load, so a failed load leaves the cache as it was.
    if (cache.slotCount >= preloadCacheSlots)
        cacheRemove(cacheNumber, 0);
    PreloadSlot& slot = cache.slots[cache.slotCount++];
    std::memcpy(slot.name, resolved, sizeof slot.name);
    // The cache takes over the loaded buffer and frees it in cacheRemove.
    slot.bytes = request.data;
    slot.length = request.size;
    slot.type = request.type;
    cache.totalBytes += request.size;
    return 0;
}

void resetPreloadCaches()
{
    // Removing from the last slot means no later slots need moving.
    for (int c = 0; c < preloadCacheCount; ++c)
        while (preloadCaches[c].slotCount > 0)
            cacheRemove(c, preloadCaches[c].slotCount - 1);
}
