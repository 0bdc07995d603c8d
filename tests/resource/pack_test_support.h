// Test support for the pack and lookup tests: a temporary title folder, packs written
// by the packer, and a clean engine state for every test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/options.h"
#include "engine/report.h"
#include "formats/bytes.h"
#include "platform/message_box.h"
#include "resource/file_request.h"
#include "resource/pack_file.h"
#include "resource/pack_index.h"
#include "resource/pack_writer.h"
#include "resource/preload_cache.h"

namespace packtest {

namespace fs = std::filesystem;

inline std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Bytes that neither compress well nor repeat by block (so block damage is visible).
inline std::vector<uint8_t> noise(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v)
        b = uint8_t(rng());
    return v;
}

inline std::vector<uint8_t> readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeAll(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Overwrites bytes of a file at an offset.
inline void patch(const fs::path& p, uint64_t offset, const std::vector<uint8_t>& bytes)
{
    std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(std::streamoff(offset));
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> le32(uint32_t v)
{
    std::vector<uint8_t> out;
    appendLe32(out, v);
    return out;
}

// The decoded entries of a pack file, in table order.
inline std::vector<PackEntry> entriesOf(const fs::path& p, const PackNameCodec& codec = defaultPackNameCodec())
{
    std::vector<PackEntry> out;
    PackFile file;
    EXPECT_EQ(file.open(p.string(), 0), 0);
    PackTableStatus status;
    forEachPackEntry(file, codec, status, [&](const PackEntry& e) {
        out.push_back(e);
        return 0;
    });
    return out;
}

inline PackEntry entryNamed(const fs::path& p, const std::string& name)
{
    for (const PackEntry& e : entriesOf(p))
        if (name == e.name)
            return e;
    ADD_FAILURE() << "no member " << name << " in " << p;
    return PackEntry{};
}

// A fresh title folder per test, with the engine's resource state cleared.
struct TitleFolder : ::testing::Test {
    fs::path root;

    void SetUp() override
    {
        messageBoxSetHeadless(true);
        std::random_device rd;
        root = fs::temp_directory_path() / ("movane-packs-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(root);
        applicationFolder = root.string();
        workingFolder = root.string();
        appendedPackMode = 0;
        packedTitleMode = 0;
        appendedPackPath.clear();
        appendedPackOffset = 0;
        engineOptions = EngineOptions{};
        resetReports();
        resetPackIndex();
        resetLookupSettings();
        resetPreloadCaches();
    }

    void TearDown() override
    {
        resetPreloadCaches();
        resetPackIndex();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Starts over with an empty title folder (for tables of cases).
    void fresh()
    {
        TearDown();
        SetUp();
    }

    // Writes a pack with the packer; relative is below the title folder.
    void pack(const std::string& relative, const std::vector<PackInput>& members, PackWriteOptions options = {})
    {
        std::string error;
        fs::create_directories((root / relative).parent_path());
        ASSERT_EQ(writePack(members, (root / relative).string(), options, error), 0) << error;
    }

    // Loads a name through the lookup; "" with a failure when it is not found.
    std::string load(const char* name)
    {
        FileRequest request;
        char canonical[260];
        EXPECT_EQ(canonicalName(name, canonical, sizeof canonical), 0);
        int where = locateFile(request, canonical, true);
        if (where <= 0) {
            ADD_FAILURE() << name << " not found (" << where << ")";
            return "";
        }
        if (loadFile(request, canonical) != 0)
            return "<load failed>";
        std::string s(reinterpret_cast<char*>(request.data), request.size);
        std::free(request.data);
        return s;
    }

    int firstReport() const { return reportCount() ? firstReportNumber() : 0; }
};

}  // namespace packtest
