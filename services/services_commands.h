// The command handlers of the system services (bound in services_tables.cpp).
#pragma once
#include <string>

int cmdClipboardSetText();  // slot 5
int cmdClipboardGetText();  // slot 6
int cmdReadTextArray();     // slot 7
int cmdCountTextFields();   // slot 8
int cmdMessageBox();        // slot 10
int cmdQuit();              // slot 13
int cmdFileOperation();     // slot 20
int cmdFileQuery();         // slot 21
int cmdRegistryRead();      // slot 78
int cmdEngineSettings();    // slot 93
int cmdCommandLineArg();    // slot 94

// The clipboard's UTF-8 text as the scripts read it: at most 1024 CP932 bytes, codes
// 0-31 dropped, a character without a CP932 form as '?'.
std::string clipboardTextToEngine(const std::string& utf8);
