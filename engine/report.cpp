// Numbered reports: the catalogue lookup, the location frame, the stop flag and the
// hand-over to the error dialog. Texts from the catalogue are formats read by the
// safe formatter; a text longer than the 1024-byte buffers is cut, never overrun.
#include "engine/report.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/error_dialog.h"

ReportLocationFn reportLocationProvider = nullptr;

namespace {

constexpr int catalogueCapacity = 256;
constexpr size_t reportBufferSize = 1024;

struct BuiltinText {
    int number;
    const char* text;
};

// Texts that may be needed before or while the catalogue is read; they win over it.
constexpr BuiltinText builtinTexts[] = {
    {100000, nullptr},  // the library notice, built by libraryNotice()
    {100010, "メモリ不足です。"},
    {104010, "[%s]ファイルを\n読み込めませんでした。"},
    {104030, "メモリ不足のため[%s]ファイルを\n読み込めませんでした。"},
    {104060, "[%s]ファイルが\n存在しません。"},
    {104100, "パックファイル中に破損ファイルが見つかりました。\n\nPacFile = %s\nFile = %s"},
    {104110, "フォルダの数が多すぎます。"},
    {104111, "フォルダの階層が深すぎます。"},
    {104120, "パックファイル仕様が現在の仕様と一致しません。\n\n[%s]"},
    {104130, "パックファイルを同時に扱えるのは %d 個までです。"},
    {104140, "パックファイル内に含まれるファイルが、合計 %d 個を超えました。"},
    {104150, "パックファイル内のファイル\n[%s]が\n重複しています。"},
    {106010, "メモリ不足により\n[%s]ファイルを展開出来ませんでした。"},
    {900040, "[内部エラー]\n\nバッファ不足により\n[%s]ファイルを展開出来ませんでした。"},
    {901040, "[内部エラー]\n\nパックファイル[%s]が\nオープンできませんでした。"},
};
static_assert(sizeof builtinTexts / sizeof builtinTexts[0] == 15);

constexpr const char* fallbackText =
    "[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。";
constexpr const char* locationFrame = "[対象ファイル]\n%s\n\n[場所]\n%d 行目\n\n[内容]\n\n";

struct CatalogueCopy {
    int32_t number;
    std::string text;
};

// Report state; reports come from the frame-tick thread, the lock covers the rare
// report from another thread.
std::mutex reportMutex;
std::vector<CatalogueCopy> catalogue;
ReportLocation lastLocation{{0}, 1};
int reportsMade = 0;
int firstNumber = 0;
std::string firstText;
char framedBuffer[reportBufferSize];
char finalBuffer[reportBufferSize];

// Steps shared by all four routines: the location is reset, the text framed when
// asked and a script instruction runs, and stopFlag set to the fatal flag.
void buildFormat(int number, int fatal, bool framed)
{
    lastLocation.file[0] = 0;
    lastLocation.line = 1;
    const char* text = messageText(number);
    const char* file = nullptr;
    int line = 1;
    if (framed && reportLocationProvider && reportLocationProvider(&file, &line) && file) {
        char frame[reportBufferSize];
        size_t n = formatText(frame, sizeof frame, locationFrame, {file, line});
        size_t textLen = std::strlen(text);
        size_t room = sizeof framedBuffer - 1 - n;
        std::memcpy(framedBuffer, frame, n);
        std::memcpy(framedBuffer + n, text, textLen < room ? textLen : room);
        framedBuffer[n + (textLen < room ? textLen : room)] = 0;
        std::strncpy(lastLocation.file, file, sizeof lastLocation.file - 1);
        lastLocation.file[sizeof lastLocation.file - 1] = 0;
        lastLocation.line = line;
    } else {
        std::strncpy(framedBuffer, text, sizeof framedBuffer - 1);
        framedBuffer[sizeof framedBuffer - 1] = 0;
    }
    stopFlag.store(fatal ? 1 : 0);
}

void deliver(int number, int fatal, bool framed, std::span<const FormatArg> args)
{
    bool show = false;
    {
        std::lock_guard<std::mutex> hold(reportMutex);
        buildFormat(number, fatal, framed);
        formatText(finalBuffer, sizeof finalBuffer, framedBuffer, args);
        show = reportsMade == 0;
        if (show) {
            firstNumber = number;
            firstText = finalBuffer;
        }
        ++reportsMade;
    }
    // Only the first report of the process is shown; later ones only set stopFlag.
    if (show)
        showErrorDialog(number, finalBuffer);
}

}  // namespace

const char* messageText(int number)
{
    const char* found = nullptr;
    for (const CatalogueCopy& e : catalogue) {
        if (e.number == number) {
            found = e.text.c_str();
            break;
        }
    }
    for (const BuiltinText& b : builtinTexts)
        if (b.number == number)
            return b.text ? b.text : libraryNotice();
    return found ? found : fallbackText;
}

void reportAt(int number, int fatal, std::initializer_list<FormatArg> args)
{
    deliver(number, fatal, true, std::span<const FormatArg>(args.begin(), args.size()));
}

void report(int number, int fatal, std::initializer_list<FormatArg> args)
{
    deliver(number, fatal, false, std::span<const FormatArg>(args.begin(), args.size()));
}

void reportAtPlain(int number, int fatal) { deliver(number, fatal, true, {}); }
void reportPlain(int number, int fatal) { deliver(number, fatal, false, {}); }

int setMessageCatalogue(const CatalogueEntry* entries, int count)
{
    if (count < 0 || count > catalogueCapacity)
        return -1;
    std::lock_guard<std::mutex> hold(reportMutex);
    catalogue.clear();
    for (int i = 0; i < count; ++i)
        catalogue.push_back({entries[i].number, entries[i].text ? entries[i].text : ""});
    return 0;
}

ReportLocation lastReportLocation()
{
    std::lock_guard<std::mutex> hold(reportMutex);
    return lastLocation;
}

int reportCount() { return reportsMade; }
int firstReportNumber() { return firstNumber; }
const char* firstReportText() { return firstText.c_str(); }

void resetReports()
{
    std::lock_guard<std::mutex> hold(reportMutex);
    catalogue.clear();
    lastLocation = ReportLocation{{0}, 1};
    reportsMade = 0;
    firstNumber = 0;
    firstText.clear();
    resetErrorDialog();
}
