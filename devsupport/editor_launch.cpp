/*
 * Launches an external editor on a script source at a given line. openSourceInEditor maps the
 * source name to a host file, reads the editor setting from movane.ini (title folder first, then
 * the user's config folder), and passes it with $VISUAL and $EDITOR to chooseEditor. The chosen
 * program's file name then selects an argument pattern, which editorArguments fills with the path
 * and line. Terminal editors are wrapped in x-terminal-emulator when the process has no terminal,
 * and the final command is traced before it is started without waiting.
 */
#include "devsupport/editor_launch.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/trace.h"
#include "formats/ini_file.h"
#include "formats/sjis.h"
#include "platform/folders.h"
#include "platform/hostfs.h"
#include "platform/message_box.h"
#include "platform/process.h"

namespace {

// name is matched against the program's file name without regard to ASCII case; pattern uses the
// %s, %d and %c codes that editorArguments fills.
struct EditorRow {
    const char* name;
    const char* pattern;
};

// The editors whose command lines are known; any other gets the path alone.
constexpr EditorRow editorRows[] = {
    {"apsaly.exe", " /j%d %s"},
    {"EmEditor.exe", " %c%s%c /l %d"},
    {"Ginnie.exe", " %c%s%c /r%d"},
    {"GinnieFE.exe", " %c%s%c /r%d"},
    {"Jcref.exe", " %c%s%c /r%d"},
    {"JmEdit2.exe", " %c%s%c/%d"},
    {"K2Editor.exe", " %s /j%d"},
    {"MIW.exe", " %c%s+%d%c"},
    {"oseditor2.exe", " /j%d %s"},
    {"otbedit.exe", " %s /r%d"},
    {"QXW32.exe", " -J%d %c%s%c"},
    {"tepa.exe", " /j%d %c%s%c"},
    {"TeraPad.exe", " /jl=%d %s"},
    {"whinny.exe", " %c%s/%d%c"},
    {"WZEDITOR.exe", " %s /j%d"},
    {"sakura.exe", " %c%s%c -Y=%d"},
    {"hidemaru.exe", " /j%d %c%s%c"},
    {"vi", " +%d %s"},
    {"vim", " +%d %s"},
    {"nvim", " +%d %s"},
    {"nano", " +%d %s"},
    {"emacs", " +%d %s"},
    {"emacsclient", " +%d %s"},
    {"gedit", " +%d %s"},
    {"micro", " +%d %s"},
    {"kate", " --line %d %s"},
    {"code", " --goto %s:%d"},
    {"codium", " --goto %s:%d"},
};
// Any editor not in the table gets the path as its only word, with no line number.
constexpr const char* otherEditorPattern = " %s";

// Editors that draw in a terminal: without one they run inside a terminal emulator.
constexpr const char* terminalEditors[] = {"vi", "vim", "nvim", "nano", "micro"};

// ASCII case only, and lengths must be equal: "VIM" matches "vim", but "vim.exe" does not.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// Keeps what follows the last '/', or the whole text when it has none: "/usr/bin/vim" gives "vim".
std::string fileNameOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Blanks and tabs separate words and runs of them count as one; there is no quoting, so a program
// path holding a blank cannot be given here. "code  -w" gives {"code", "-w"}.
std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// A command from a setting or the environment: its first word must name a program.
bool commandFrom(const std::string& text, EditorCommand& command)
{
    std::vector<std::string> words = splitWords(text);
    if (words.empty())
        return false;
    // An empty result means the first word names no program, and the text is refused.
    std::string program = programPath(words[0]);
    if (program.empty())
        return false;
    // command is filled only on success, so chooseEditor can reuse the same object across failed
    // tries and still return it empty.
    command.program = program;
    // The remaining words go before the pattern's words: "code -w" gives program code and leading
    // words {"-w"}.
    command.leadingWords.assign(words.begin() + 1, words.end());
    return true;
}

std::string developSetting(const std::string& folder)
{
    std::string path;
    std::vector<uint8_t> bytes;
    // The file is read with a 1 MiB limit; a missing folder, file or read error yields an empty
    // setting.
    if (folder.empty() || hostMapPath(folder, "movane.ini", path) != hostOk || hostReadFile(path, bytes, 1 << 20) != hostOk)
        return {};
    IniFile ini;
    parseIni(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), ini);
    // The value is the editor key of the [develop] section; a missing key also yields an empty
    // setting.
    const std::string* value = ini.find("develop", "editor");
    return value ? *value : std::string();
}

}  // namespace

const char* editorArgumentPattern(const std::string& programFileName)
{
    // Rows are tried in table order, and the first match wins.
    for (const EditorRow& row : editorRows)
        if (sameName(programFileName, row.name))
            return row.pattern;
    return otherEditorPattern;
}

std::vector<std::string> editorArguments(const char* pattern, const std::string& path, int line)
{
    // Cut into words first, so that nothing the path holds can split or join words.
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (const char* p = pattern; *p; ++p) {
        // Reading p[1] stays inside the string because p[0] is '%', so p[1] is at worst the NUL.
        if (p[0] == '%' && p[1] == 'c') {
            quoted = !quoted;
            // A %c pair opens a word even when nothing is between the quotes, so "%c%c" yields one
            // empty word.
            inWord = true;
            ++p;
        } else if (*p == ' ' && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += *p;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    std::string lineText = std::to_string(line);
    for (std::string& w : words) {
        std::string filled;
        for (size_t i = 0; i < w.size(); ++i) {
            // Only %s and %d are replaced; any other '%' is copied as it stands. The inserted path
            // is not scanned again, so a path containing "%d" stays literal.
            if (w[i] == '%' && i + 1 < w.size() && (w[i + 1] == 's' || w[i + 1] == 'd')) {
                filled += w[i + 1] == 's' ? path : lineText;
                ++i;
            } else {
                filled += w[i];
            }
        }
        w = filled;
    }
    return words;
}

EditorCommand chooseEditor(const std::string& setting, const char* visual, const char* editor,
                           const std::string& sourcePath)
{
    EditorCommand command;
    // A null environment value counts as empty, and commandFrom refuses empty text, so the next
    // source is tried.
    for (const std::string& text : {setting, std::string(visual ? visual : ""), std::string(editor ? editor : "")})
        if (commandFrom(text, command))
            return command;
    // The fallback has no leading words, and its program may be empty, which the caller treats as
    // no editor.
    command.program = executableForFile(sourcePath);
    return command;
}

int openSourceInEditor(const char* sourceName, int line)
{
    std::string path;
    // -1 for a null or empty name, a name that does not map into the application folder, or a path
    // that is not a file.
    if (!sourceName || !*sourceName || hostMapPath(applicationFolder, sourceName, path) != hostOk || !hostIsFile(path))
        return -1;
    std::string setting = developSetting(applicationFolder);
    // The user's config folder is used only when the title's own setting is missing or empty.
    if (setting.empty())
        setting = developSetting(hostJoin(configFolder(), "movane"));
    EditorCommand command = chooseEditor(setting, std::getenv("VISUAL"), std::getenv("EDITOR"), path);
    if (command.program.empty())
        return -1;
    // Both the pattern and the terminal-editor test go by the file name, not the full path.
    std::string name = fileNameOf(command.program);
    std::vector<std::string> args = command.leadingWords;
    for (std::string& a : editorArguments(editorArgumentPattern(name), path, line))
        args.push_back(std::move(a));
    std::string program = command.program;
    // A terminal editor started from a process that has a terminal runs directly; the loop only
    // rewrites the command otherwise.
    for (const char* terminal : terminalEditors) {
        if (!sameName(name, terminal) || processHasTerminal())
            continue;
        // Without a terminal of its own, a terminal editor needs an emulator to draw in.
        if (!programOnPath("x-terminal-emulator")) {
            trace("editor: %s needs a terminal, and x-terminal-emulator is missing", {program.c_str()});
            return -1;
        }
        // Example: "vim +12 /t/a.mvs" becomes "x-terminal-emulator -e vim +12 /t/a.mvs", with vim
        // given as the path chosen earlier.
        args.insert(args.begin(), {"-e", program});
        program = "x-terminal-emulator";
        break;
    }
    // shown is for the trace and stderr only; the program still gets args as separate words,
    // without a shell.
    std::string shown = program;
    for (const std::string& a : args)
        shown += " " + a;
    // Headless, the command also goes to stderr, where the author can see it.
    if (messageBoxIsHeadless()) {
        std::fprintf(stderr, "movane: editor: %s\n", shown.c_str());
        std::fflush(stderr);
    }
    trace("editor: %s", {shown.c_str()});
    // The result is processStart's; the false argument asks it not to wait.
    return processStart(program, args, false);
}
