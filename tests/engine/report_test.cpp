/*
 * Tests for error reports: message lookup across built-in texts and a catalogue, framing with a
 * script location, which report reaches stderr, how stopFlag follows each report, and length
 * limits. The fixture turns message boxes headless so nothing blocks. It clears reports, the
 * location provider and stopFlag both before and after each test, because all of them are globals
 * that later tests would inherit.
 */
#include "engine/report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/engine_state.h"
#include "engine/error_dialog.h"
#include "platform/message_box.h"

namespace {
struct ReportTest : ::testing::Test {
    void SetUp() override
    {
        messageBoxSetHeadless(true);
        resetReports();
        reportLocationProvider = nullptr;
        stopFlag = 0;
    }
    void TearDown() override
    {
        resetReports();
        reportLocationProvider = nullptr;
        stopFlag = 0;
    }
};

bool scriptAt42(const char** file, int* line)
{
    *file = "start.txt";
    *line = 42;
    return true;
}
bool noTask(const char**, int*) { return false; }
}  // namespace

TEST_F(ReportTest, MessageTextLookup)
{
    const CatalogueEntry entries[] = {
        {100010, "catalogue text for 100010"},
        {500000, "first"},
        {500000, "second"},
        {104060, "catalogue 104060"},
    };
    // Returns 0 when the catalogue is accepted. A 257-entry catalogue further down is refused with
    // -1.
    ASSERT_EQ(setMessageCatalogue(entries, 4), 0);
    struct Case {
        int number;
        const char* expect;
    };
    // The cases fix lookup precedence. A built-in text beats a catalogue entry with the same
    // number, the first of two duplicates wins, and an unknown number falls back to the
    // internal-error text.
    const Case cases[] = {
        {100010, "メモリ不足です。"},          // built-in wins over the catalogue
        {104060, "[%s]ファイルが\n存在しません。"},
        {500000, "first"},                      // the first entry in file order
        {123456, "[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(messageText(c.number), c.expect) << c.number;
    std::vector<CatalogueEntry> tooMany(257, CatalogueEntry{1, "x"});
    EXPECT_EQ(setMessageCatalogue(tooMany.data(), 257), -1);
}

TEST_F(ReportTest, FramingWithAndWithoutAScriptInstruction)
{
    const CatalogueEntry entries[] = {{108180, "label [%s] missing"}};
    // The catalogue is installed again after each resetReports below, so each part starts from the
    // same entries.
    setMessageCatalogue(entries, 1);

    reportLocationProvider = scriptAt42;
    testing::internal::CaptureStderr();
    // The second argument 1 marks the report as one that stops, as the stop-flag test shows.
    // {"LOOP"} fills the %s.
    reportAt(108180, 1, {"LOOP"});
    std::string said = testing::internal::GetCapturedStderr();
    // A framed report with a location is built from a file heading, the file, a location heading,
    // "42 行目", a contents heading and then the formatted message.
    EXPECT_STREQ(firstReportText(), "[対象ファイル]\nstart.txt\n\n[場所]\n42 行目\n\n[内容]\n\nlabel [LOOP] missing");
    EXPECT_NE(said.find("message 108180"), std::string::npos);
    EXPECT_STREQ(lastReportLocation().file, "start.txt");
    EXPECT_EQ(lastReportLocation().line, 42);

    // Unframed reports, and framed ones with no task current, reset the location.
    resetReports();
    setMessageCatalogue(entries, 1);
    reportLocationProvider = noTask;
    testing::internal::CaptureStderr();
    reportAt(108180, 1, {"X"});
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(firstReportText(), "label [X] missing");
    // With noTask the file becomes empty while the line reads 1.
    EXPECT_STREQ(lastReportLocation().file, "");
    EXPECT_EQ(lastReportLocation().line, 1);
}

TEST_F(ReportTest, OnlyTheFirstIsShownAndStopFlagFollowsTheLastReport)
{
    testing::internal::CaptureStderr();
    report(104060, 1, {"a.png"});
    // A stopping report raises stopFlag. Later reports keep overwriting it, so the flag tracks the
    // last report, not the first.
    EXPECT_EQ(stopFlag.load(), 1);
    report(104010, 1, {"b.png"});   // not shown, still stops
    EXPECT_EQ(stopFlag.load(), 1);
    reportPlain(100010, 0);         // a non-fatal report withdraws the stop request
    EXPECT_EQ(stopFlag.load(), 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("message 104060"), std::string::npos);
    // Only the first report is written to stderr, yet reportCount still counts all three.
    EXPECT_EQ(said.find("104010"), std::string::npos);
    EXPECT_EQ(reportCount(), 3);
    EXPECT_EQ(firstReportNumber(), 104060);
}

// Checks that printf-style directives with no arguments come out literally, and that over-long
// formatted text is cut rather than overrunning.
TEST_F(ReportTest, HostileCatalogueTextsCannotOverflow)
{
    std::string huge(2000, 'x');
    const CatalogueEntry entries[] = {
        {1, "%n%n%n%s%s%s%d"},
        {2, huge.c_str()},
        {3, "%s"},
    };
    setMessageCatalogue(entries, 3);
    reportLocationProvider = scriptAt42;
    testing::internal::CaptureStderr();
    reportAt(1, 1);                      // directives without arguments print literally
    // Skips past "[内容]" and its blank line so only the message body is compared.
    EXPECT_STREQ(firstReportText() + std::string(firstReportText()).find("[内容]") + std::strlen("[内容]\n\n"),
                 "%n%n%n%s%s%s%d");
    resetReports();
    setMessageCatalogue(entries, 3);
    reportAt(2, 1, {huge.c_str()});
    // A 2000-character argument is cut to 1023 characters. The check runs for both the framed
    // reportAt and the plain report path.
    EXPECT_EQ(std::string(firstReportText()).size(), 1023u);
    resetReports();
    setMessageCatalogue(entries, 3);
    report(3, 1, {huge.c_str()});
    EXPECT_EQ(std::string(firstReportText()).size(), 1023u);
    testing::internal::GetCapturedStderr();
}

TEST_F(ReportTest, LibraryNoticeNamesTheLibraries)
{
    // Message 100000 is the built-in library notice, checked for each library name.
    std::string notice = messageText(100000);
    for (const char* lib : {"SDL2", "zlib", "libpng", "libjpeg", "Snappy"})
        EXPECT_NE(notice.find(lib), std::string::npos) << lib;
}
