#include "devsupport/error_dialog.h"

#include <cstdio>
#include <string>

#include "devsupport/editor_launch.h"
#include "engine/error_dialog.h"
#include "engine/report.h"
#include "engine/scheduler.h"
#include "formats/sjis.h"
#include "platform/dialogs.h"
#include "platform/message_box.h"
#include "platform/textconv.h"
#include "present/window_procedure.h"

namespace {

constexpr size_t dialogTextLimit = 2048;
constexpr int editButton = 0;

enum class Choice { edit, quit };

const char* quitLabel() { return reinterpret_cast<const char*>(u8"終了"); }

// An answer given in advance ("edit", "quit"); with none, the box itself (headless:
// Quit, the default of a box nobody answers).
Choice askEditOrQuit(const std::string& caption, const std::string& text)
{
    std::string word;
    if (dialogNextAnswer(word))
        return word == "edit" ? Choice::edit : Choice::quit;
    if (messageBoxIsHeadless())
        return Choice::quit;
    const char* labels[] = {reinterpret_cast<const char*>(u8"編集"), quitLabel()};
    return showButtonBox(caption.c_str(), text.c_str(), labels, 2, editButton) == editButton ? Choice::edit
                                                                                             : Choice::quit;
}

}  // namespace

bool errorDialogOffersEdit(bool debugSetting, const char* sourceFile)
{
    return debugSetting && sourceFile && sourceFile[0];
}

int presentErrorDialog(int number, const char* caption, const char* text)
{
    char shown[dialogTextLimit + 1];
    sjisCopyCut(shown, sizeof shown, text);
    std::string captionUtf8 = sjisToUtf8Lossy(caption);
    std::string textUtf8 = sjisToUtf8Lossy(shown);
    if (showPointerForDialog && !messageBoxIsHeadless())
        showPointerForDialog();
    if (messageBoxIsHeadless()) {
        std::fprintf(stderr, "movane: message %06d: %s\n", number, sjisToUtf8Lossy(text).c_str());
        std::fflush(stderr);
    }
    ReportLocation where = lastReportLocation();
    if (!errorDialogOffersEdit(debugMode != 0, where.file)) {
        // SDL boxes have no disabled buttons: without Edit, Quit stands alone.
        if (!messageBoxIsHeadless()) {
            const char* labels[] = {quitLabel()};
            showButtonBox(captionUtf8.c_str(), textUtf8.c_str(), labels, 1, 0);
        }
        return errorDialogQuit;
    }
    // Edit opens the editor and shows the box again; Quit closes it.
    while (askEditOrQuit(captionUtf8, textUtf8) == Choice::edit)
        openSourceInEditor(where.file, where.line);
    return errorDialogQuit;
}
