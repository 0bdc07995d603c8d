// mvtool pack, list, extract and verify, run as the program; and the runtime reading
// what the packer wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/options.h"
#include "engine/report.h"
#include "formats/pack_names.h"
#include "platform/message_box.h"
#include "resource/file_request.h"
#include "resource/pack_file.h"
#include "resource/pack_index.h"

namespace {

namespace fs = std::filesystem;

// The exit status of one mvtool run, with its combined output.
struct ToolRun {
    int status;
    std::string output;  // stdout and stderr
};

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Runs the packer binary through the shell and collects everything it writes, because stderr is
// redirected into stdout. The arguments are pasted in unescaped, so callers wrap paths with
// quoted().
ToolRun mvtool(const std::string& args)
{
    std::string command = std::string(MVTOOL_PATH) + " " + args + " 2>&1";
    ToolRun run{-1, ""};
    FILE* p = popen(command.c_str(), "r");
    // If the process cannot be started, the status stays -1 and the output stays empty.
    if (!p)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        run.output.append(buffer, n);
    // pclose gives the wait status: the exit code in bits 8-15, a signal in bits 0-6.
    int status = pclose(p);
    // A normal exit of 2 gives a wait status of 0x200, which becomes 2. A run killed by a signal
    // gives -1, which no test expects.
    run.status = (status & 0x7F) == 0 ? (status >> 8) & 0xFF : -1;
    return run;
}

// A fixed seed gives the same bytes every time, so a test can rebuild the expected content instead
// of keeping a copy. Random bytes also do not compress, which the listing test relies on.
std::vector<uint8_t> noise(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v)
        b = uint8_t(rng());
    return v;
}

void writeFile(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    // Creates the missing parent folders first, so nested member paths can be written in one call.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads the member table the way the runtime does, with the default name codec. A failed open is
// recorded through EXPECT_EQ but does not stop the caller.
std::vector<PackEntry> entriesOf(const fs::path& p)
{
    std::vector<PackEntry> out;
    PackFile file;
    EXPECT_EQ(file.open(p.string(), 0), 0);
    PackTableStatus status;
    forEachPackEntry(file, defaultPackNameCodec(), status, [&](const PackEntry& e) {
        out.push_back(e);
        // Returning 0 from the callback keeps the walk going over every entry.
        return 0;
    });
    return out;
}

struct PackTool : ::testing::Test {
    fs::path root;
    fs::path source;

    void SetUp() override
    {
        std::random_device rd;
        // Two random numbers in the folder name keep concurrent runs from sharing or deleting each
        // other's files.
        root = fs::temp_directory_path() / ("movane-mvtool-" + std::to_string(rd()) + std::to_string(rd()));
        source = root / "src";
        fs::create_directories(source);
        // The source tree holds four members: a mixed-case path, a compressible file, a name that
        // is not ASCII, and an empty file.
        writeFile(source / "BG" / "Title.PNG", noise(5000, 1));
        writeFile(source / "se" / "click.wav", std::vector<uint8_t>(3000, 'w'));
        writeFile(source / reinterpret_cast<const char*>(u8"テキスト.txt"), {'h', 'i'});
        writeFile(source / "empty.dat", {});
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload keeps cleanup from throwing if the folder is already gone.
        fs::remove_all(root, ec);
    }

    // Flips bits in one member's stored bytes, at the given offsets counted from that member's
    // data start, and rewrites the whole pack. It fails the test if no member has that name.
    void damageMember(const fs::path& pack, const char* name, std::initializer_list<uint64_t> offsets)
    {
        for (const PackEntry& e : entriesOf(pack)) {
            if (std::string(e.name) != name)
                continue;
            std::vector<uint8_t> all = readFile(pack);
            for (uint64_t at : offsets)
                all[e.dataOffset + at] ^= 0x42;
            writeFile(pack, all);
            return;
        }
        ADD_FAILURE() << "no member " << name;
    }
};

TEST_F(PackTool, PackListAndExtractRoundTrip)
{
    // The source folder is packed, then listed, then extracted into a new folder.
    fs::path out = root / "data.mpf";
    ToolRun packed = mvtool("pack " + quoted(source.string()) + " " + quoted(out.string()));
    ASSERT_EQ(packed.status, 0) << packed.output;
    EXPECT_NE(packed.output.find("4 members"), std::string::npos);

    ToolRun listed = mvtool("list " + quoted(out.string()));
    ASSERT_EQ(listed.status, 0) << listed.output;
    EXPECT_NE(listed.output.find("version 554, 4 members"), std::string::npos) << listed.output;
    // The listing shows stored names in lower case with backslash separators, whatever case the
    // source files had.
    EXPECT_NE(listed.output.find("bg\\title.png"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find(reinterpret_cast<const char*>(u8"テキスト.txt")), std::string::npos) << listed.output;
    // Noise does not compress and is stored; the repeated bytes do and are zlib.
    EXPECT_NE(listed.output.find("png    stored"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("wav    zlib"), std::string::npos) << listed.output;

    fs::path unpacked = root / "out";
    ToolRun extracted = mvtool("extract " + quoted(out.string()) + " " + quoted(unpacked.string()));
    ASSERT_EQ(extracted.status, 0) << extracted.output;
    // Extraction writes the lower-case path, and the content must equal the regenerated noise.
    EXPECT_EQ(readFile(unpacked / "bg" / "title.png"), noise(5000, 1));
    EXPECT_EQ(readFile(unpacked / "se" / "click.wav"), std::vector<uint8_t>(3000, 'w'));
    EXPECT_EQ(readFile(unpacked / reinterpret_cast<const char*>(u8"テキスト.txt")), (std::vector<uint8_t>{'h', 'i'}));
    // The empty member must still produce a file.
    EXPECT_TRUE(fs::exists(unpacked / "empty.dat"));
}

TEST_F(PackTool, TheRuntimeReadsWhatThePackerWritesWithTheTitlesScrambling)
{
    // The same table and key are given to the packer here and to the runtime below. The key is
    // written in lower case for the tool and in upper case for the engine.
    const std::string table = "0-255,1-2,3-4,5-6,7-8,9-10,11-12,13-14,15-16,17-18,19-20,21-22,23-24,25-26";
    fs::path title = root / "title";
    fs::create_directories(title / "pac");
    ToolRun packed = mvtool("pack --pack-name-table '" + table + "' --pack-name-key=a5 --compress " + quoted(source.string()) +
                        " " + quoted((title / "pac" / "data.mpf").string()));
    ASSERT_EQ(packed.status, 0) << packed.output;
    // Listing without the table and key must not show the plain name, so the names really are
    // scrambled on disk.
    EXPECT_EQ(mvtool("list " + quoted((title / "pac" / "data.mpf").string())).output.find("bg\\title.png"),
              std::string::npos);

    // Sets the engine's globals as a title run would: headless message boxes, fresh reports, the
    // title folder, and the same name table and key.
    messageBoxSetHeadless(true);
    resetReports();
    applicationFolder = title.string();
    appendedPackMode = 0;
    engineOptions = EngineOptions{};
    engineOptions.packNameTable = table;
    engineOptions.packNameKey = "A5";
    ASSERT_EQ(registerPacks(), 0) << firstReportText();
    FileRequest request;
    // The file must be found inside the pack. Its type must come from the png extension.
    ASSERT_EQ(locateFile(request, "bg\\title.png", true), fileSourcePack);
    EXPECT_EQ(request.type, fileTypePng);
    ASSERT_EQ(loadFile(request, "bg\\title.png"), 0);
    EXPECT_EQ(std::vector<uint8_t>(request.data, request.data + request.size), noise(5000, 1));
    // loadFile leaves the buffer to the caller, which releases it with free.
    std::free(request.data);
    // Clears the options and the pack index so later tests do not find this title's pack.
    engineOptions = EngineOptions{};
    resetPackIndex();
}

TEST_F(PackTool, VerifyTellsIntactRepairableAndDamagedMembers)
{
    fs::path out = root / "data.mpf";
    // --store keeps members uncompressed, so the offsets given to damageMember land in the
    // member's own bytes.
    ASSERT_EQ(mvtool("pack --store " + quoted(source.string()) + " " + quoted(out.string())).status, 0);
    ToolRun intact = mvtool("verify " + quoted(out.string()));
    EXPECT_EQ(intact.status, 0) << intact.output;
    EXPECT_NE(intact.output.find("4 members, 4 intact, 0 repairable, 0 damaged; 0 without repair data"), std::string::npos)
        << intact.output;

    damageMember(out, "bg\\title.png", {10});
    ToolRun repairable = mvtool("verify " + quoted(out.string()));
    // Any member that is not intact makes verify exit with status 1.
    EXPECT_EQ(repairable.status, 1);
    EXPECT_NE(repairable.output.find("REPAIRABLE bg\\title.png"), std::string::npos) << repairable.output;

    // The byte flipped at 10 is left in place. With a second flip in the same member, the member
    // is reported damaged instead of repairable.
    damageMember(out, "bg\\title.png", {1034});
    ToolRun damaged = mvtool("verify " + quoted(out.string()));
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.output.find("DAMAGED    bg\\title.png"), std::string::npos) << damaged.output;

    // Repacks over the same path without repair data. Verify then counts every member as having
    // none.
    ASSERT_EQ(mvtool("pack --no-repair " + quoted(source.string()) + " " + quoted(out.string())).status, 0);
    EXPECT_NE(mvtool("verify " + quoted(out.string())).output.find("4 without repair data"), std::string::npos);
}

TEST_F(PackTool, UpdatePacksAreNamedSoTheRuntimeFindsThem)
{
    // Given a folder, pack names the update pack itself.
    ToolRun intoFolder = mvtool("pack --update 2 " + quoted(source.string()) + " " + quoted(root.string()));
    EXPECT_EQ(intoFolder.status, 0) << intoFolder.output;
    EXPECT_TRUE(fs::exists(root / "update2.mpf"));
    // An explicit path is accepted when its name matches the update number, regardless of letter
    // case.
    EXPECT_EQ(mvtool("pack --update 2 " + quoted(source.string()) + " " + quoted((root / "Update2.MPF").string())).status, 0);
    ToolRun misnamed = mvtool("pack --update 3 " + quoted(source.string()) + " " + quoted((root / "patch.mpf").string()));
    // A mismatched name is refused with status 2, and the output names the expected file.
    EXPECT_EQ(misnamed.status, 2);
    EXPECT_NE(misnamed.output.find("update3.mpf"), std::string::npos) << misnamed.output;
    // Update number 0 and an unknown option are refused with the same status 2.
    EXPECT_EQ(mvtool("pack --update 0 " + quoted(source.string()) + " " + quoted(root.string())).status, 2);
    EXPECT_EQ(mvtool("pack --bogus " + quoted(source.string()) + " " + quoted(root.string())).status, 2);
}

TEST_F(PackTool, ExtractRefusesNamesThatWouldLeaveTheFolder)
{
    fs::path out = root / "data.mpf";
    fs::path evilSource = root / "evil";
    writeFile(evilSource / "aa" / "x.txt", {'x'});
    writeFile(evilSource / "ok.txt", {'o'});
    ASSERT_EQ(mvtool("pack " + quoted(evilSource.string()) + " " + quoted(out.string())).status, 0);
    // Rewrite the stored name "aa\x.txt" as "..\x.txt".
    for (const PackEntry& e : entriesOf(out)) {
        if (std::string(e.name) != "aa\\x.txt")
            continue;
        std::vector<uint8_t> all = readFile(out);
        // The two bytes after the entry position hold the first two name characters. They are
        // written through the name codec so they read back as '.', turning the stored name into
        // "..\x.txt".
        all[e.entryPosition + 1] = all[e.entryPosition + 2] = encodePackNameByte(defaultPackNameCodec(), '.');
        writeFile(out, all);
    }
    fs::path target = root / "target";
    ToolRun extracted = mvtool("extract " + quoted(out.string()) + " " + quoted(target.string()));
    // A skipped member makes extract exit with 1. The other member is still written, and nothing
    // is written outside the target folder.
    EXPECT_EQ(extracted.status, 1);
    EXPECT_NE(extracted.output.find("skipped '..\\x.txt'"), std::string::npos) << extracted.output;
    EXPECT_FALSE(fs::exists(root / "x.txt"));
    EXPECT_TRUE(fs::exists(target / "ok.txt"));
}

TEST_F(PackTool, ReadingSomethingThatIsNotAPackSaysSo)
{
    writeFile(root / "not.mpf", {'h', 'e', 'l', 'l', 'o'});
    // Both commands must reject the five-byte file with status 1 and say it is not a pack.
    for (const char* command : {"list", "verify"}) {
        ToolRun r = mvtool(std::string(command) + " " + quoted((root / "not.mpf").string()));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find("not a pack archive"), std::string::npos) << r.output;
    }
}

}  // namespace
