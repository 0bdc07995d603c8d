// The error dialog of a run: the message (cut at 2048 bytes), the Quit button and,
// when the title runs with its debug setting and the failing script line is known,
// the Edit button, which opens the source at that line and leaves the dialog open.
#pragma once

// The presenter the engine's error report calls (errorDialogPresenter).
int presentErrorDialog(int number, const char* caption, const char* text);

// Whether the dialog offers Edit: debug setting and a known source file.
bool errorDialogOffersEdit(bool debugSetting, const char* sourceFile);
