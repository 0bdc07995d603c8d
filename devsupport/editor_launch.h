// Opening a script's source at a line in the author's editor. The editor is the
// [develop] editor setting of movane.ini, else $VISUAL, else $EDITOR (each split into
// words and run without a shell), else the program the desktop opens the file with.
// Its arguments follow a pattern chosen by the program's file name.
#pragma once
#include <string>
#include <vector>

// The argument pattern for an editor by its file name (without regard to case): %s
// the source path, %d the line, %c a double quote around a part that stays one word.
const char* editorArgumentPattern(const std::string& programFileName);

// The pattern cut into words (blanks outside %c quotes separate them; the quotes
// themselves are dropped), with %s and %d filled in each word, so a path holding
// blanks or quotes stays one argument.
std::vector<std::string> editorArguments(const char* pattern, const std::string& path, int line);

// The editor command: the program and the words that come before the file's.
// Empty program when none is set or found.
struct EditorCommand {
    std::string program;
    std::vector<std::string> leadingWords;
};
// setting: the movane.ini value ("" when none); visual, editor: the environment's.
EditorCommand chooseEditor(const std::string& setting, const char* visual, const char* editor,
                           const std::string& sourcePath);

// Opens sourceName (the script's source file name as the compiler recorded it, CP932,
// relative to the application folder) at line, without waiting. Nothing happens when
// the source has no host file or no editor is found. 0 when an editor started.
int openSourceInEditor(const char* sourceName, int line);
