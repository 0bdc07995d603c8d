/*
 * Tests writeDebugLog against a log file in a temporary application folder. They cover the rule
 * and banner of a first write, whether an earlier log is replaced or kept, and the warning once
 * the byte budget is passed. The fixture swaps applicationFolder for a fresh mkdtemp folder and
 * calls resetDebugLog on both sides, so each test starts from the logger's first-write state.
 * log() reads debuglog.txt back whole.
 */
#include "engine/debug_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/engine_state.h"
#include "platform/hostfs.h"
#include "platform/message_box.h"

namespace {
struct DebugLogTest : ::testing::Test {
    std::string saved;
    void SetUp() override
    {
        // Headless, so a message box the logger raises cannot block the test.
        messageBoxSetHeadless(true);
        char tmpl[] = "/tmp/movane-log-XXXXXX";
        saved = applicationFolder;
        // mkdtemp fills in the X's of tmpl in place; the resulting path becomes the application
        // folder.
        applicationFolder = mkdtemp(tmpl);
        resetDebugLog();
    }
    void TearDown() override
    {
        // The folder name comes from mkdtemp and holds no quote, so single quotes are enough for
        // the shell.
        std::system(("rm -rf '" + applicationFolder + "'").c_str());
        applicationFolder = saved;
        resetDebugLog();
    }
    std::string log()
    {
        std::vector<uint8_t> data;
        hostReadFile(applicationFolder + "/debuglog.txt", data);
        return std::string(data.begin(), data.end());
    }
};

constexpr const char* rule = "//----------------------------------------------------------------------------\n";
}  // namespace

TEST_F(DebugLogTest, FirstWriteWithDeleteFirstReplacesTheOldLog)
{
    std::string path = applicationFolder + "/debuglog.txt";
    hostWriteFile(path, "old run\n", 8);
    EXPECT_EQ(writeDebugLog("debuglog.txt", true, "value=%d", {7}), 7);
    writeDebugLog("debuglog.txt", true, "second");  // no deletion after the first write
    std::string text = log();
    // rfind with position 0 finds the rule only at the start, so this checks that the log begins
    // with it.
    ASSERT_EQ(text.rfind(rule, 0), 0u) << text;
    EXPECT_EQ(text.find("old run"), std::string::npos);
    size_t banner = text.find("time=");
    ASSERT_NE(banner, std::string::npos);
    // "value=7\nsecond\n" is 15 characters: each call adds its text and a newline, after the
    // banner.
    EXPECT_EQ(text.substr(text.size() - 15), "value=7\nsecond\n");
    // The banner line: "//■YY/MM/DD time=HH:MM:SS".
    EXPECT_EQ(text.find("//■"), std::string(rule).size());
}

TEST_F(DebugLogTest, WithoutDeleteFirstTheOldLogIsKept)
{
    hostWriteFile(applicationFolder + "/debuglog.txt", "old run\n", 8);
    writeDebugLog("debuglog.txt", false, "x");
    EXPECT_EQ(log().rfind("old run\n", 0), 0u);
    // A log deleted during the run gets no new banner.
    deleteDebugLog();
    writeDebugLog("debuglog.txt", false, "y");
    // After deleteDebugLog the file holds just the new line, with no rule or banner.
    EXPECT_EQ(log(), "y\n");
}

TEST_F(DebugLogTest, WarnsForEveryWriteOnceTenMegabytesAreWritten)
{
    std::string line(1000, 'a');
    testing::internal::CaptureStderr();
    int writes = 0;
    // Writes 1000-byte lines while one more line would still stay under the budget, so no warning
    // is due yet.
    while (debugLogBytesWritten() + 1000 < debugLogBudget) {
        writeDebugLog("debuglog.txt", true, "%s", {line.c_str()});
        ++writes;
    }
    std::string quiet = testing::internal::GetCapturedStderr();
    EXPECT_EQ(quiet.find("10MB"), std::string::npos);
    EXPECT_EQ(log().find("10MB"), std::string::npos);

    testing::internal::CaptureStderr();
    writeDebugLog("debuglog.txt", true, "%s", {line.c_str()});  // passes the budget
    writeDebugLog("debuglog.txt", true, "after");                // and every later write warns
    std::string said = testing::internal::GetCapturedStderr();
    std::string text = log();
    size_t first = text.find("log が 10MB を超えました。");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find("log が 10MB を超えました。", first + 1), std::string::npos);
    EXPECT_NE(text.find("debuglog.txt を削除していただくか"), std::string::npos);
    EXPECT_NE(said.find(reinterpret_cast<const char*>(u8"log が 10MB を超えました。")), std::string::npos);
    // More than 10000 lines of about 1000 bytes fit under the budget.
    EXPECT_GT(writes, 10000);
}
