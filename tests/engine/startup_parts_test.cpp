// The pieces of start-up that stand alone: instance names and locks, the activation
// request, the appended pack, the Windows version code.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/appended_pack.h"
#include "engine/engine_state.h"
#include "shell/instance.h"
#include "engine/windows_version.h"
#include "platform/hostfs.h"
#include "platform/instance_lock.h"
#include "platform/instance_notify.h"

namespace {
// mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array. If creation fails
// the tests fall back to /tmp.
std::string tempFolder()
{
    char pattern[] = "/tmp/movane-startup-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}
}  // namespace

TEST(InstanceNames, DerivedFromThePathWithDoubleByteCharactersKept)
{
    // The cases show that the engine form lowercases ASCII letters and turns '/' into '\\', and
    // that the instance name then turns '\\' into ':'.
    struct Case {
        const char* host;      // UTF-8
        const char* module;    // engine form (CP932)
        const char* instance;
    };
    // "ソ" is 0x83 0x5C in CP932: its second byte must not become ':'.
    const Case cases[] = {
        {"/Home/User/Title/movane", "\\home\\user\\title\\movane", ":home:user:title:movane"},
        {reinterpret_cast<const char*>(u8"/tmp/ソフト/movane"), "\\tmp\\ソフト\\movane", ":tmp:ソフト:movane"},
    };
    for (const Case& c : cases) {
        std::string module = engineFormOfPath(c.host);
        EXPECT_EQ(module, c.module);
        EXPECT_EQ(instanceNameOf(module), c.instance);
    }
    // This fills four globals: the module path, the folder with a trailing backslash, and the
    // colon form of each.
    buildInstanceNames("/Games/A/movane", "/Games/A");
    EXPECT_EQ(modulePathName, "\\games\\a\\movane");
    EXPECT_EQ(applicationFolderName, "\\games\\a\\");
    EXPECT_EQ(instanceName, ":games:a:movane");
    EXPECT_EQ(folderInstanceName, ":games:a:");
}

TEST(InstanceLocks, SecondHolderIsRefusedAndReleaseLeavesNoFile)
{
    std::string folder = tempFolder();
    buildInstanceNames(folder + "/movane", folder);
    // The startup lock is taken before the module lock. Both report instanceOwned when nobody else
    // holds them.
    ASSERT_EQ(takeStartupLock(), instanceOwned);
    ASSERT_EQ(takeModuleLock(), instanceOwned);

    // Another holder of the same names (flock locks belong to the open file, so a
    // second open in this process stands in for a second process).
    InstanceLock other;
    EXPECT_EQ(instanceLockTry(instanceName, other), instanceLockHeld);
    // While both locks are held, the fixed name "movane1" is also refused to a second holder.
    EXPECT_EQ(instanceLockTry("movane1", other), instanceLockHeld);

    releaseStartupLock();
    ASSERT_EQ(takeFolderLock(), instanceOwned);
    // The folder lock is the guard now; the module lock was released.
    EXPECT_EQ(instanceLockTry(folderInstanceName, other), instanceLockHeld);
    // The module name is free now, so the second holder takes it. It is released right away so the
    // final checks see no leftover file.
    EXPECT_EQ(instanceLockTry(instanceName, other), instanceLockTaken);
    instanceLockRelease(other);

    releaseInstanceMutexes();
    // Releasing removes the lock file of every name used here, not just the unlock.
    EXPECT_FALSE(hostIsFile(instanceLockPath("movane1")));
    EXPECT_FALSE(hostIsFile(instanceLockPath(instanceName)));
    EXPECT_FALSE(hostIsFile(instanceLockPath(folderInstanceName)));
    // rmdir only succeeds on an empty folder; its result is not checked.
    rmdir(folder.c_str());
}

TEST(Activation, RequestReachesTheListenerOfThatName)
{
    ActivationListener listener;
    // Listening succeeds once per name, and a fresh listener has nothing pending.
    ASSERT_EQ(activationListen(":tmp:title-a:movane", listener), 0);
    EXPECT_FALSE(activationPoll(listener));
    EXPECT_EQ(activationSend(":tmp:title-b:movane"), -1);  // nobody listens there
    EXPECT_FALSE(activationPoll(listener));
    EXPECT_EQ(activationSend(":tmp:title-a:movane"), 0);
    EXPECT_EQ(activationSend(":tmp:title-a:movane"), 0);
    // Two sends leave a single pending request: one poll reports it and the next is false, so
    // requests are not counted.
    EXPECT_TRUE(activationPoll(listener));
    EXPECT_FALSE(activationPoll(listener));
    // The same name cannot be taken twice.
    ActivationListener second;
    EXPECT_EQ(activationListen(":tmp:title-a:movane", second), -1);
    activationClose(listener);
    // Once the listener is closed, a send to its name fails like a send to a name nobody listens
    // on.
    EXPECT_EQ(activationSend(":tmp:title-a:movane"), -1);
}

TEST(AppendedPack, DetectionTable)
{
    std::string folder = tempFolder();
    std::string path = folder + "/runtime";
    const std::vector<uint8_t> runtime(1000, 0x7F);
    const std::vector<uint8_t> pack = {'p', 'a', 'c', 'k', 1, 2, 3, 4};

    // runtime + header + gap + pack + trailer, with parts overridden per case.
    auto build = [&](uint64_t trailerOffset, uint32_t packRelative, const char* magic, bool screenSaver) {
        // The file layout is 1000 runtime bytes, then the header, which records the runtime size
        // and the pack start, with its first four bytes replaced by the given magic. Zero padding
        // follows up to the pack start, then the 8-byte pack, then a trailer that points at
        // trailerOffset.
        std::vector<uint8_t> file = runtime;
        uint8_t header[appendedHeaderSize];
        writeAppendedHeader(header, runtime.size(), runtime.size() + packRelative, screenSaver);
        std::memcpy(header, magic, 4);
        file.insert(file.end(), header, header + sizeof header);
        // With packRelative below the header size (4 in one case) nothing is padded, so the
        // recorded pack start lies inside the header.
        if (file.size() < runtime.size() + packRelative)
            file.resize(runtime.size() + packRelative, 0);
        file.insert(file.end(), pack.begin(), pack.end());
        uint8_t trailer[appendedTrailerSize];
        writeAppendedTrailer(trailer, trailerOffset);
        file.insert(file.end(), trailer, trailer + sizeof trailer);
        return file;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int result;
        uint64_t offset;
        uint64_t size;
        bool screenSaver;
    };
    std::vector<uint8_t> noTrailer = runtime;
    std::vector<uint8_t> tiny = {'M', 'V'};
    std::vector<uint8_t> packAtTrailer = build(1000, 12, "MVER", false);
    // Removes the pack bytes that sit in front of the final 16 bytes, so the recorded pack start
    // lands on the trailer.
    packAtTrailer.erase(packAtTrailer.end() - 16 - long(pack.size()), packAtTrailer.end() - 16);
    // Expected offsets come from 1000 runtime bytes plus the relative start: 1000 + 12 = 1012
    // directly after the header, and 1000 + 64 = 1064 after a gap. The size is the 8 pack bytes.
    const Case cases[] = {
        {"plain runtime", noTrailer, appendedNone, 0, 0, false},
        {"file shorter than a trailer", tiny, appendedNone, 0, 0, false},
        {"pack right after the header", build(1000, 12, "MVER", false), appendedFound, 1012, 8, false},
        {"pack after a gap, screen saver", build(1000, 64, "MVER", true), appendedFound, 1064, 8, true},
        {"offset 0", build(0, 12, "MVER", false), appendedDamaged, 0, 0, false},
        {"offset past the end", build(900000, 12, "MVER", false), appendedDamaged, 0, 0, false},
        {"offset not at the header", build(996, 12, "MVER", false), appendedDamaged, 0, 0, false},
        {"header magic wrong", build(1000, 12, "MVEX", false), appendedDamaged, 0, 0, false},
        {"pack start inside the header", build(1000, 4, "MVER", false), appendedDamaged, 0, 0, false},
        {"pack starts at the trailer", packAtTrailer, appendedDamaged, 0, 0, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(hostWriteFile(path, c.file.data(), c.file.size()), hostOk);
        AppendedPack found;
        // Each case overwrites the same file before detection.
        EXPECT_EQ(detectAppendedPack(path, found), c.result) << c.what;
        if (c.result == appendedFound) {
            EXPECT_EQ(found.packOffset, c.offset) << c.what;
            EXPECT_EQ(found.packSize, c.size) << c.what;
            EXPECT_EQ(found.screenSaver, c.screenSaver) << c.what;
        }
    }
    AppendedPack none;
    // A missing file counts as no pack, not as a damaged one.
    EXPECT_EQ(detectAppendedPack(folder + "/missing", none), appendedNone);
    hostDeleteFile(path);
    rmdir(folder.c_str());
}

TEST(WindowsVersion, TableAndTheNewestCode)
{
    struct Case {
        uint32_t build;
        uint8_t code;
    };
    // Builds map to fixed codes. 6003 and 10240 or later give 255, and 0x10000 + 2600 gives the
    // same 50 as 2600.
    const Case cases[] = {
        {950, 1},     {1381, 13},  {2195, 40},  {2600, 50},   {3790, 60},  {6000, 70},      {6001, 70},
        {6002, 70},   {6003, 255}, {7600, 80},  {9200, 90},   {9600, 91},  {10240, 255},    {22631, 255},
        {0x10000 + 2600, 50},  // only the low 16 bits count
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowsVersionCodeOfBuild(c.build), c.code) << c.build;
    // Every threshold test sees the newest system: touch (above 79) and E-mote (above 64).
    EXPECT_EQ(currentWindowsVersionCode(), 255);
    // The test run reports the highest code, so checks that compare against a threshold see it as
    // exceeded.
    EXPECT_GT(currentWindowsVersionCode(), 79);
}
