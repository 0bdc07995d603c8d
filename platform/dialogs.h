// The scripts' dialogs: message boxes with up to three buttons, the one-line input
// dialog, the save-file and folder dialogs. Texts are UTF-8.
//
// Answers given in advance (--answer WORD, repeatable) are taken in order, one per box,
// without showing it, in headless runs and with a display alike: "ok", "cancel", "yes",
// "no", "text:..." (input dialogs), "path:..." (file and folder dialogs; an empty path
// cancels). With none left, a headless run takes each box's default and a run with a
// display shows it. Every box answered without showing prints
// "movane: box [caption] text -> answer" on stderr.
#pragma once
#include <string>
#include <vector>

void dialogAnswersSet(const std::vector<std::string>& words);
// The next word, or false when none is left.
bool dialogNextAnswer(std::string& word);
// Whether a word given in advance is left (the next box takes it without showing).
bool dialogAnswerWaiting();

enum class ChoiceButtons { ok, okCancel, yesNo, yesNoCancel };
enum class ChoiceIcon { none, information, warning, error };

// Returns the button pressed, 0-based in the box's order (OK/Yes first). defaultButton
// (0-based) is the one Enter presses and the headless answer.
int showChoiceBox(const char* caption, const char* text, ChoiceButtons buttons, int defaultButton, ChoiceIcon icon);

// The input dialog: OK only; returns the text (the initial text when nobody answers).
std::string askInputText(const char* caption, const char* text, const char* initial);

// A text dialog with OK and Cancel (the edit dialog): 1 OK with the text, 0 Cancel.
// Answers: "text:..." (OK with that text), "ok" (OK with the initial text), "cancel".
int askTextOkCancel(const char* caption, const char* text, const char* initial, std::string& out);

// A save-file dialog (filterName e.g. "PNG File(*.png)", pattern "*.png") or a folder
// dialog. 0 with the chosen host path, -1 when cancelled.
int askSavePath(const char* title, const char* initialName, const char* filterName, const char* pattern, std::string& path);
int askFolder(const char* title, const char* start, std::string& path);
