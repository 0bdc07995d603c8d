// The glyph cell cache: a map from key to a node of a recency list, newest first;
// cells are evicted from the old end while the bytes they hold pass the limit. A hit
// moves its node to the front without allocating.
#include <list>
#include <unordered_map>

#include "graphics/glyph_cache.h"
#include "platform/glyph_raster.h"

namespace {

struct KeyHash {
    size_t operator()(const GlyphKey& k) const
    {
        uint64_t h = uint64_t(k.face) * 0x9E3779B97F4A7C15ull;
        h ^= (uint64_t(k.size) << 40) ^ (uint64_t(k.cellHeight) << 24) ^ (uint64_t(k.bold) << 20) ^
             (uint64_t(k.smoothing) << 18) ^ k.code;
        return size_t(h ^ (h >> 29));
    }
};

struct CachedCell {
    GlyphKey key;
    GlyphCell cell;
};

constexpr size_t cellOverhead = sizeof(CachedCell) + 64;  // list node and map entry, about

std::list<CachedCell> recency;
std::unordered_map<GlyphKey, std::list<CachedCell>::iterator, KeyHash> index;
size_t bytesHeld = 0;
size_t byteLimit = size_t(16) << 20;

size_t bytesOf(const GlyphCell& c) { return c.weights.capacity() + cellOverhead; }

void evictTo(size_t limit)
{
    while (bytesHeld > limit && !recency.empty()) {
        bytesHeld -= bytesOf(recency.back().cell);
        index.erase(recency.back().key);
        recency.pop_back();
    }
}

}  // namespace

const GlyphCell* glyphCellFor(const GlyphKey& key, bool proportional, int& result)
{
    result = glyphRasterOk;
    auto found = index.find(key);
    if (found != index.end()) {
        recency.splice(recency.begin(), recency, found->second);
        return &found->second->cell;
    }
    CachedCell made{key, {}};
    result = makeGlyphCell(key, proportional, made.cell);
    if (result != glyphRasterOk)
        return nullptr;
    recency.push_front(std::move(made));
    index.emplace(key, recency.begin());
    bytesHeld += bytesOf(recency.front().cell);
    // The newest cell stays even when it alone passes the limit: the caller draws it.
    if (bytesHeld > byteLimit) {
        CachedCell newest = std::move(recency.front());
        recency.pop_front();
        bytesHeld -= bytesOf(newest.cell);
        evictTo(byteLimit > bytesOf(newest.cell) ? byteLimit - bytesOf(newest.cell) : 0);
        recency.push_front(std::move(newest));
        index[key] = recency.begin();
        bytesHeld += bytesOf(recency.front().cell);
    }
    return &recency.front().cell;
}

void glyphCacheClear()
{
    index.clear();
    recency.clear();
    bytesHeld = 0;
}

size_t glyphCacheBytes() { return bytesHeld; }

void glyphCacheSetLimit(size_t bytes)
{
    byteLimit = bytes;
    evictTo(byteLimit);
}
