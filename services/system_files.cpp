// The system command's file, folder, store and window sub-commands.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/message_box.h"
#include "engine/trace.h"
#include "formats/command_slots.h"
#include "formats/sjis.h"
#include "platform/dialogs.h"
#include "platform/host_files.h"
#include "platform/hostfs.h"
#include "platform/process.h"
#include "platform/textconv.h"
#include "platform/window.h"
#include "present/edit_box.h"
#include "present/present_settings.h"
#include "present/text_dialog.h"
#include "present/window_procedure.h"
#include "present/window_record.h"
#include "resource/file_request.h"
#include "script/arguments.h"
#include "script/variables.h"
#include "services/key_store.h"
#include "services/script_paths.h"
#include "services/script_tokens.h"
#include "services/system_subcommands.h"

namespace {
constexpr int argResult = argOf(slotSystem, "result"), argInt1 = argOf(slotSystem, "int1"),
              argInt2 = argOf(slotSystem, "int2"), argInt3 = argOf(slotSystem, "int3"),
              argInt4 = argOf(slotSystem, "int4"),
              argText1 = argOf(slotSystem, "text1"), argText2 = argOf(slotSystem, "text2");

// The edit dialog's text kept by its last OK.
std::string editDialogText;
constexpr size_t editDialogCharLimit = 256;
constexpr size_t editBoxReadChars = 260;

// A UTF-8 string without a CP932 form is stored as an empty string, not partly converted.
int storeUtf8(int id, const std::string& utf8)
{
    std::string sjis;
    if (utf8ToSjis(utf8, sjis) != 0)
        sjis.clear();
    return storeResult(id, sjis.c_str());
}

// Lossy conversion from the engine's CP932 to host UTF-8, used for dialog texts and store paths.
std::string engineToHost(const char* sjis) { return sjisToUtf8Lossy(sjis); }
}  // namespace

// A failed load was already reported by loadScriptDataFile, so -1 passes it on. A failed write is
// only traced and the command still returns 0. request.data is freed whether or not the write
// worked.
int systemCopyDataFile()
{
    FileRequest request;
    if (loadScriptDataFile(argText(argText1), request) != 0)
        return -1;
    std::string host;
    if (diskPathForWrite(argText(argText2), host) != 0 || hostWriteFileAtomic(host, request.data, request.size) != hostOk)
        trace("system 12: could not write %s", {argText(argText2)});
    std::free(request.data);
    return 0;
}

// The line replaces the whole file rather than being appended, and a failed write is only traced.
int systemWriteTextLine()
{
    std::string host, text = argText(argText2);
    text += "\r\n";
    if (diskPathForWrite(argText(argText1), host) != 0 || hostWriteFileAtomic(host, text.data(), text.size()) != hostOk)
        trace("system 15: could not write %s", {argText(argText1)});
    return 0;
}

int listFolderIntoFileList(const std::string& folder, const char* extension, bool folders)
{
    std::vector<HostNameEntry> entries;
    if (hostListNames(folder, entries) != hostOk)
        return -1;
    std::string tail = std::string(".") + extension, sjisName, sjisFolder;
    // The folder is converted once with a trailing separator from hostJoin(folder, ""), so each
    // entry is the CP932 folder path followed by the CP932 name.
    if (utf8ToSjis(hostJoin(folder, ""), sjisFolder) != 0)
        return -1;  // the scripts could not name anything inside it
    bool everyFile = extension[0] == 0;
    // engineLock is held for the whole rebuild, from droppedFilesBegin through droppedFilesEnd.
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    droppedFilesBegin();
    int listed = 0;
    for (const HostNameEntry& e : entries) {
        if (utf8ToSjis(e.hostName, sjisName) != 0)
            continue;  // no CP932 form: the scripts could not name it
        // Folders pass only when folders is set. Files pass when the extension is empty or the
        // name ends in '.' plus the extension, ignoring case: "txt" accepts "A.TXT" but not
        // "a.txt.bak".
        if (e.isDir ? !folders : !(everyFile || endsWithNoCase(sjisName, tail)))
            continue;
        // The limit is checked before adding, so at most 8192 names are listed, and the box
        // appears only when an 8193rd match exists.
        if (listed == folderListLimit) {
            showMessageBox(nullptr, "リストが %d 個に達しました. 取得を中断します。", {folderListLimit});
            break;
        }
        droppedFilesAddSjis(sjisFolder + sjisName, e.isDir);
        ++listed;
    }
    droppedFilesEnd();
    return listed;
}

// Argument 3's referenced integer chooses whether folders are listed. A missing folder or a failed
// listing is traced and is not fatal.
int systemListFolder()
{
    std::string folder;
    if (diskPathExisting(argText(argText1), folder) != 0 ||
        listFolderIntoFileList(folder, argText(argText2), referencedInteger(argInt1) != 0) < 0)
        trace("system 21: no folder %s", {argText(argText1)});
    return 0;
}

namespace {
// The targets are two arrays, each given as a variable number plus a starting element. next is the
// offset shared by both arrays, and failed blocks further writes after a store failed while
// stopFlag was set.
struct TokenTarget {
    uint32_t textVariable;
    int64_t textElement;
    uint32_t classVariable;
    int64_t classElement;
    bool classReal;
    int64_t next = 0;
    bool failed = false;
};

void storeToken(void* context, const char* text, size_t length, int tokenClass)
{
    auto* t = static_cast<TokenTarget*>(context);
    // Only the title's own variables: a reference to a system variable stores nothing.
    if (t->failed || t->textVariable < 1000 || t->classVariable < 1000)
        return;
    // A failed store counts only when stopFlag is set; otherwise the scan goes on.
    if (setStringElementBytes(t->textVariable, t->textElement + t->next, text, length) != 0 && stopFlag.load()) {
        t->failed = true;
        return;
    }
    if (tokenClass == tokenCommentText)
        return;  // the next token takes this position
    int r = t->classReal ? setRealElement(t->classVariable, t->classElement + t->next, tokenClass)
                         : setNumberElement(t->classVariable, t->classElement + t->next, tokenClass);
    if (r != 0 && stopFlag.load())
        t->failed = true;
    ++t->next;
}
}  // namespace

int systemScanTokens()
{
    // Each of arguments 3-5 packs a variable number (high 32 bits) and an element.
    int64_t texts = referencedInteger(argInt1), classes = referencedInteger(argInt2), state = referencedInteger(argInt3);
    // Example: the packed value 0x000003E800000005 names variable 1000, element 5.
    TokenTarget t{uint32_t(uint64_t(texts) >> 32), int64_t(uint32_t(texts)), uint32_t(uint64_t(classes) >> 32),
                  int64_t(uint32_t(classes)), false};
    VariableRecord* classRecord = findUserVariable(t.classVariable);
    // An unknown class variable takes the integer path.
    t.classReal = classRecord && classRecord->valueType == valueTypeReal;
    uint32_t stateVariable = uint32_t(uint64_t(state) >> 32);
    int64_t stateElement = int64_t(uint32_t(state));
    int64_t commentState = 0;
    // An integer element is read as is, and a real element as nonzero or zero. An element out of
    // range, or a variable of another type, leaves 0, so the scan starts outside a comment.
    if (VariableRecord* v = findUserVariable(stateVariable);
        v && stateElement < v->elementCount && v->valueType == valueTypeInteger)
        commentState = v->integers[stateElement];
    else if (v && stateElement < v->elementCount && v->valueType == valueTypeReal)
        commentState = v->reals[stateElement] != 0;
    const char* text = argText(argText1);
    int64_t count = scanScriptTokens(text, std::strlen(text), commentState, storeToken, &t);
    // Returning here leaves the state element untouched, so it still holds the state from before
    // this call.
    if (t.failed)
        return -1;
    // The state is written back only when the state variable exists as a user variable.
    if (findUserVariable(stateVariable) && setNumberElement(stateVariable, stateElement, commentState) != 0 && stopFlag.load())
        return -1;
    return storeResult(argResult, count);
}

// Walks the string array from its first index until an absent or empty element, storing each
// string's byte length at the same offset in the integer array. The result is the number of
// lengths stored. Example: "ab", "xyz", "" stores 2 and 3 and returns 2. A failed store ends the
// walk quietly unless stopFlag is set.
int systemStringLengths()
{
    // Argument 3: the string array's reference, 4: its first index, 5: the integer array's.
    int64_t strings = referencedInteger(argInt1), lengths = referencedInteger(argInt3);
    uint32_t sv = uint32_t(uint64_t(strings) >> 32), lv = uint32_t(uint64_t(lengths) >> 32);
    int64_t from = referencedInteger(argInt2);
    int64_t se = int64_t(uint32_t(strings)) + from, le = int64_t(uint32_t(lengths));
    int64_t n = 0;
    for (;; ++n) {
        const char* s = getStringElement(sv, se + n);
        if (!s || !*s)
            break;
        if (setNumberElement(lv, le + n, int64_t(std::strlen(s))) != 0) {
            if (stopFlag.load())
                return -1;
            break;
        }
    }
    return storeResult(argResult, n);
}

// A cancel or a failure stores an empty string as the result.
int systemSaveDialog(bool png)
{
    ScriptDialogScope modal;
    std::string path;
    if (askSavePath(engineToHost("保存する場所を指定してください。").c_str(), engineToHost(argText(argText1)).c_str(),
                    png ? "PNG File(*.png)" : "BMP File(*.bmp)", png ? "*.png" : "*.bmp", path) != 0)
        path.clear();
    return storeUtf8(argResult, path);
}

// A cancel or a failure stores an empty string as the result.
int systemFolderDialog()
{
    ScriptDialogScope modal;
    std::string path;
    if (askFolder(engineToHost(argText(argText2)).c_str(), engineToHost(argText(argText1)).c_str(), path) != 0)
        path.clear();
    return storeUtf8(argResult, path);
}

int systemChangeFolder()
{
    std::string host;
    // Only an existing directory is accepted; otherwise the title folder and the process folder
    // stay as they were.
    if (diskPathExisting(argText(argText1), host) != 0 || !hostIsDir(host)) {
        trace("system 32: no folder %s", {argText(argText1)});
        return 0;
    }
    // The lookup's loose files and the process's own folder (relative host paths) follow.
    currentTitleFolder = host;
    hostChangeFolder(host);
    return 0;
}

int systemDeleteStoreEntry(int number)
{
    // 33 uses the current-user root and deletes both the value named by text 2 and the key. 36
    // deletes only the value and 37 only the key, both under the local-machine root.
    static const char* const roots[] = {"HKEY_CURRENT_USER\\", "HKEY_LOCAL_MACHINE\\", "HKEY_LOCAL_MACHINE\\"};
    std::string key = roots[number == 33 ? 0 : 1] + engineToHost(argText(argText1)), keyPath, store;
    if (keyStoreNormalizePath(key, keyPath) != 0 || keyStoreLoad(store) != 0)
        return 0;
    bool changed = false;
    if (number == 33 || number == 36)
        changed |= keyStoreDeleteValue(store, keyPath, engineToHost(argText(argText2)));
    if (number == 33 || number == 37)
        changed |= keyStoreDeleteKey(store, keyPath);
    // The store is saved only when a delete changed it. A bad path or a store that will not load
    // ends the command quietly.
    if (changed && keyStoreSave(store) != 0)
        trace("system %d: could not write the key store", {number});
    return 0;
}

int systemFreeBytes()
{
    std::string host;
    int64_t free = -1;
    if (diskPathExisting(argText(argText1), host) == 0)
        free = hostFreeBytes(host);
    // A path that cannot be resolved, or a negative answer from hostFreeBytes, stores 0.
    return storeResult(argResult, free < 0 ? 0 : free);
}

int systemShowMainWindow(bool shown)
{
    // Does nothing while window 0 has no host window.
    if (windowRecords[0].window)
        hostWindowShow(windowRecords[0].window, shown);
    return 0;
}

int systemOpenBrowser()
{
    std::string url = engineToHost(argText(argText1));
    for (char& c : url)
        if (c == '\\')
            c = '/';
    auto starts = [&](const char* p) { return url.compare(0, std::strlen(p), p) == 0; };
    if (!starts("http://") && !starts("https://") && !starts("mailto:")) {
        trace("system 120: refused to open %s", {argText(argText1)});
        return 0;
    }
    if (processStartIn("xdg-open", {url}, "", false) != 0)
        trace("system 120: xdg-open could not start");
    return 0;
}

int systemEditBox(int number)
{
    // Numbers not listed here do nothing and return 0.
    switch (number) {
    case 10102:
        // An edit control's window text is what it holds.
        editBoxOpen(argText(argText1), int32_t(argInteger(argInt1)), int32_t(argInteger(argInt2)),
                    int32_t(argInteger(argInt3)), int32_t(argInteger(argInt4)));
        break;
    case 10103: editBoxClose(); break;
    case 10104: editBoxSetText(argText(argText1)); break;
    case 10105: return storeResult(argResult, editBoxText(editBoxReadChars).c_str());
    case 20005: editBoxFocus(true); break;
    case 20006: editBoxFocus(false); break;
    default: break;
    }
    return 0;
}

namespace {
// The edit dialog: drawn by the engine when window 0 can show it and no answer was
// given in advance; else the host's dialog or the answer. 1 OK (sjis set), 0 Cancel.
int askEditDialog(std::string& sjis)
{
    ScriptDialogScope modal;
    if (!dialogAnswerWaiting() && textDialogAvailable()) {
        TextDialogRequest request;
        request.caption = "編集";
        request.initial = argText(argText1);
        request.maxChars = editDialogCharLimit;
        request.withCancel = true;
        return runTextDialog(request, sjis);
    }
    std::string answer;
    if (askTextOkCancel(engineToHost("編集").c_str(), "", engineToHost(argText(argText1)).c_str(), answer) == 0)
        return 0;
    // A host answer without a CP932 form still counts as OK, with empty text.
    if (utf8ToSjis(answer, sjis) != 0)
        sjis.clear();
    return 1;
}
}  // namespace

int systemEditDialog()
{
    std::string sjis;
    // A cancel stores 0 and keeps the previous text for sub-command 10205.
    if (askEditDialog(sjis) == 0)
        return storeResult(argResult, 0);
    // Kept up to 4096 bytes with the end: a cut never splits a character.
    size_t keep = 0;
    // Example: with 4094 bytes kept and a two-byte character next, 4096 exceeds 4095, so the text
    // stops at 4094.
    while (keep < sjis.size()) {
        size_t n = sjisCharLength(sjis.data(), keep, sjis.size());
        if (keep + n > 4095)
            break;
        keep += n;
    }
    editDialogText = sjis.substr(0, keep);
    return storeResult(argResult, 1);
}

// Returns the text kept by the last OK, or an empty string before any.
int systemEditDialogText() { return storeResult(argResult, editDialogText.c_str()); }

int systemPauseWhileDragging(bool on)
{
    presentSettings.pauseWhileDragging = on ? 1 : 0;
    return 0;
}
