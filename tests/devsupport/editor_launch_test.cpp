// The editor's command line: every known editor's pattern, an unknown editor, and a
// source path holding blanks and quotes, which stays one argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devsupport/editor_launch.h"

namespace {

using Words = std::vector<std::string>;

// Joins the pattern lookup and the argument builder, so every test checks both together.
std::vector<std::string> argumentsFor(const char* editor, const std::string& path, int line)
{
    return editorArguments(editorArgumentPattern(editor), path, line);
}

TEST(EditorLaunch, EveryEditorRowAtLine120)
{
    // A path without blanks, so the expected words can be built by plain concatenation.
    const std::string p = "/t/a.mvs";
    struct Row {
        const char* editor;
        Words words;
    } rows[] = {
        {"apsaly.exe", {"/j120", p}},
        {"EmEditor.exe", {p, "/l", "120"}},
        {"Ginnie.exe", {p, "/r120"}},
        {"GinnieFE.exe", {p, "/r120"}},
        {"Jcref.exe", {p, "/r120"}},
        {"JmEdit2.exe", {p + "/120"}},
        {"K2Editor.exe", {p, "/j120"}},
        {"MIW.exe", {p + "+120"}},
        {"oseditor2.exe", {"/j120", p}},
        {"otbedit.exe", {p, "/r120"}},
        {"QXW32.exe", {"-J120", p}},
        {"tepa.exe", {"/j120", p}},
        {"TeraPad.exe", {"/jl=120", p}},
        {"whinny.exe", {p + "/120"}},
        {"WZEDITOR.exe", {p, "/j120"}},
        {"sakura.exe", {p, "-Y=120"}},
        {"SAKURA.EXE", {p, "-Y=120"}},
        {"hidemaru.exe", {"/j120", p}},
        {"vi", {"+120", p}},
        {"vim", {"+120", p}},
        {"nvim", {"+120", p}},
        {"nano", {"+120", p}},
        {"emacs", {"+120", p}},
        {"emacsclient", {"+120", p}},
        {"gedit", {"+120", p}},
        {"micro", {"+120", p}},
        {"kate", {"--line", "120", p}},
        {"code", {"--goto", p + ":120"}},
        {"codium", {"--goto", p + ":120"}},
        {"mousepad", {p}},
        {"sakura", {p}},  // the table names the Windows program, extension and all
    };
    // Streams the editor name into a failure, so a mismatch names its row.
    for (const Row& r : rows)
        EXPECT_EQ(argumentsFor(r.editor, p, 120), r.words) << r.editor;
}

TEST(EditorLaunch, PathWithBlanksAndQuotesStaysOneWord)
{
    // Blanks, quotes and printf-like %d %s must reach the argument list unchanged, neither split
    // nor formatted.
    const std::string p = "/my titles/a \"b\" %d %s.mvs";
    EXPECT_EQ(argumentsFor("sakura.exe", p, 7), (Words{p, "-Y=7"}));
    EXPECT_EQ(argumentsFor("vim", p, 7), (Words{"+7", p}));
    EXPECT_EQ(argumentsFor("MIW.exe", p, 7), (Words{p + "+7"}));
    // An unknown editor gets the path alone, with no line option.
    EXPECT_EQ(argumentsFor("other", p, 7), (Words{p}));
}

TEST(EditorLaunch, ChoosesTheSettingThenVisualThenEditor)
{
    // /bin/sh stands for a usable program; an unusable one passes to the next source.
    EditorCommand c = chooseEditor("", "/no/such/editor -x", "sh -c", "/t/a.mvs");
    // The setting is empty and the visual program does not exist, so the third source "sh -c" is
    // used. Only the tail of program is checked, because the full path of sh differs between
    // systems. The words after the program become leadingWords.
    EXPECT_EQ(c.program.substr(c.program.size() - 3), "/sh");
    EXPECT_EQ(c.leadingWords, (Words{"-c"}));
    // A usable setting wins over a usable visual source.
    c = chooseEditor("sh --setting", "sh --visual", "", "/t/a.mvs");
    EXPECT_EQ(c.leadingWords, (Words{"--setting"}));
    // A setting of blanks only is passed over like an empty one.
    c = chooseEditor("  ", "sh --visual", "sh --editor", "/t/a.mvs");
    EXPECT_EQ(c.leadingWords, (Words{"--visual"}));
}

}  // namespace
