// Whole runs of the movane program on small title folders made here: start-up until
// it ends, the exit status, what it says on stderr, and that no lock stays behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "formats/bytes.h"
#include "formats/script_file_layout.h"
#include "platform/hostfs.h"
#include "platform/instance_lock.h"
#include "platform/instance_notify.h"
#include "resource/pack_writer.h"
#include "shell/appended_pack.h"
#include "shell/instance.h"

namespace {

struct RunResult {
    int status = -1;
    std::string output;  // stdout and stderr
};

// The folder name comes from mkdtemp and the options from the tests: nothing here
// needs quoting beyond the single quotes.
RunResult run(const std::string& program, const std::string& args)
{
    std::string command = "'" + program + "' " + args + " 2>&1";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<uint8_t> compiledConfiguration()
{
    const char title[] = "run test";
    std::vector<uint8_t> cfg(mvcfg::title + sizeof title - 1, 0);
    writeLe32(cfg.data() + mvcfg::screenWidth, 640);
    writeLe32(cfg.data() + mvcfg::screenHeight, 480);
    cfg[mvcfg::titleLength] = uint8_t(sizeof title - 1);
    std::memcpy(cfg.data() + mvcfg::title, title, sizeof title - 1);
    return cfg;
}

struct MovaneRunTest : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        char pattern[] = "/tmp/movane-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Test programs run side by side, and a movane starting while another is
        // inside its start-up ends at once: each test keeps its locks in its folder.
        std::string locks = folder + "/run";
        ASSERT_EQ(mkdir(locks.c_str(), 0700), 0);
        setenv("XDG_RUNTIME_DIR", locks.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // A packed title whose pack holds only the compiled configuration: the system
    // scripts are missing.
    std::vector<uint8_t> configurationOnlyPack()
    {
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_EQ(buildPackImage({{"mvbin\\mvcfg.mbn", compiledConfiguration()}}, PackWriteOptions{}, image, error), 0)
            << error;
        return image;
    }
    void expectNoLocks(const std::string& module)
    {
        buildInstanceNames(module, std::filesystem::canonical(folder).string());
        EXPECT_FALSE(hostIsFile(instanceLockPath(instanceName)));
        EXPECT_FALSE(hostIsFile(instanceLockPath(folderInstanceName)));
    }
};

}  // namespace

TEST_F(MovaneRunTest, MissingSystemScriptsEndWithTheLoadersMessage)
{
    std::vector<uint8_t> pack = configurationOnlyPack();
    ASSERT_EQ(hostWriteFile(folder + "/data.mpf", pack.data(), pack.size()), hostOk);
    RunResult r = run(MOVANE_BINARY, "--headless --fixed-clock --frames 120 '" + folder + "'");
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("message 104060"), std::string::npos) << r.output;
    expectNoLocks(std::filesystem::canonical(folder).string() + "/movane");
}

TEST_F(MovaneRunTest, DevelopmentFolderWithoutCompilerShowsTheNoticeAndEnds)
{
    ASSERT_EQ(hostMakeDir(folder + "/mvbin"), hostOk);
    std::vector<uint8_t> cfg = compiledConfiguration();
    ASSERT_EQ(hostWriteFile(folder + "/mvbin/mvcfg.mbn", cfg.data(), cfg.size()), hostOk);
    RunResult r = run(MOVANE_BINARY, "--headless --frames 5 --compiler '" + folder + "/no-such-compiler' '" + folder + "'");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("development folder"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("message 100000"), std::string::npos) << r.output;
    expectNoLocks(std::filesystem::canonical(folder).string() + "/movane");
}

TEST_F(MovaneRunTest, SpecialModesEndWithoutRunningTheTitle)
{
    RunResult info = run(MOVANE_BINARY, "--headless '" + folder + "' -- /InFo");
    EXPECT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("message 100000"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("zlib"), std::string::npos);

    RunResult settings = run(MOVANE_BINARY, "--headless '" + folder + "' -- /MVCFG");
    EXPECT_EQ(settings.status, 0) << settings.output;
    EXPECT_NE(settings.output.find("settings program"), std::string::npos) << settings.output;
    expectNoLocks(std::filesystem::canonical(folder).string() + "/movane");
}

TEST_F(MovaneRunTest, SecondInstanceAsksTheFirstToComeForwardAndEnds)
{
    std::string canonical = std::filesystem::canonical(folder).string();
    buildInstanceNames(canonical + "/movane", canonical);
    // This test holds the running instance's lock and listens as it would.
    InstanceLock running;
    ASSERT_EQ(instanceLockTry(instanceName, running), instanceLockTaken);
    ActivationListener listener;
    ASSERT_EQ(activationListen(instanceName, listener), 0);

    RunResult r = run(MOVANE_BINARY, "--headless --frames 5 '" + folder + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(activationPoll(listener));
    // Our lock is untouched.
    InstanceLock probe;
    EXPECT_EQ(instanceLockTry(instanceName, probe), instanceLockHeld);
    activationClose(listener);
    instanceLockRelease(running);
}

TEST_F(MovaneRunTest, PackAppendedToTheRuntimeIsPlayedWithoutATitleFolder)
{
    std::vector<uint8_t> file;
    ASSERT_EQ(hostReadFile(MOVANE_BINARY, file), hostOk);
    uint64_t runtimeSize = file.size();
    std::vector<uint8_t> pack = configurationOnlyPack();
    uint8_t header[appendedHeaderSize];
    writeAppendedHeader(header, runtimeSize, runtimeSize + appendedHeaderSize, false);
    file.insert(file.end(), header, header + sizeof header);
    file.insert(file.end(), pack.begin(), pack.end());
    uint8_t trailer[appendedTrailerSize];
    writeAppendedTrailer(trailer, runtimeSize);
    file.insert(file.end(), trailer, trailer + sizeof trailer);
    std::string game = folder + "/game";
    ASSERT_EQ(hostWriteFile(game, file.data(), file.size()), hostOk);
    ASSERT_EQ(chmod(game.c_str(), 0755), 0);

    // The pack in the runtime is found: start-up gets as far as the system scripts.
    RunResult r = run(game, "--headless --fixed-clock --frames 3");
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("message 104060"), std::string::npos) << r.output;
    expectNoLocks(std::filesystem::canonical(game).string());

    // A trailer that points at nothing: the damage is said, not played past.
    writeAppendedTrailer(trailer, runtimeSize - 100);
    std::memcpy(file.data() + file.size() - sizeof trailer, trailer, sizeof trailer);
    ASSERT_EQ(hostWriteFile(game, file.data(), file.size()), hostOk);
    r = run(game, "--headless");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("damaged"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("FS"), std::string::npos) << r.output;
}

TEST_F(MovaneRunTest, AbsentTitleFolderIsAUsageError)
{
    RunResult r = run(MOVANE_BINARY, "--headless '" + folder + "/absent'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("does not exist"), std::string::npos) << r.output;
}
