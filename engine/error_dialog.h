// The error dialog: shows a report's text once per run with the engine caption and a
// Quit button. Headless, the message number and text go to stderr instead.
#pragma once

// Shows the dialog for a report (at most once per run; later calls return at once).
// Returns the button that closed it (errorDialogQuit).
constexpr int errorDialogQuit = 1034;
int showErrorDialog(int number, const char* text);

// The dialog itself, given the message number, the caption and the text (engine
// text, CP932); returns the button that closed it. Filled by the development support
// (Edit and Quit); empty, a box with Quit alone (headless: the number and text on
// stderr). Called at most once per run.
using ErrorDialogPresenter = int (*)(int number, const char* caption, const char* text);
extern ErrorDialogPresenter errorDialogPresenter;

// The caption: "MOVANE Debug Info." at first; the library notice uses "License Information".
void setErrorDialogTitle(const char* title);

// The library notice (message 100000): the libraries this build uses and their licences.
const char* libraryNotice();

// Forgets that the dialog was shown (tests).
void resetErrorDialog();
