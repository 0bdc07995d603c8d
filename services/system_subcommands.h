// The system command's sub-commands beyond the debug log: each reads the argument
// block of the current instruction and returns 0, or -1 after a fatal report.
#pragma once
#include <string>

int systemCopyDataFile();       // 12: a data file copied to a disk file
int systemWriteTextLine();      // 15: text 2 and CR LF as the whole of disk file text 1
int systemListFolder();         // 21: a folder listed into the dropped-file list
int systemScanTokens();         // 22: tokens of text 1 into two arrays
int systemStringLengths();      // 23: lengths of an array's strings
int systemSaveDialog(bool png);  // 25, 26: the save-file dialog
int systemChangeFolder();       // 32: the data folder
int systemDeleteStoreEntry(int number);  // 33, 36, 37: key store deletes
int systemFreeBytes();          // 34
int systemShowMainWindow(bool shown);  // 100, 110
int systemOpenBrowser();        // 120
int systemEditBox(int number);  // 10102-10105, 20005, 20006
int systemEditDialog();         // 10201
int systemEditDialogText();     // 10205
int systemPauseWhileDragging(bool on);  // 20011, 20012
int systemFolderDialog();       // 21000

// Lists a host folder into the dropped-file list (full host paths): files ending in
// "." and extension (every file when it is empty), and folders when asked. At 8192
// names a box says so and the listing ends. The number listed, or -1 without a folder.
constexpr int folderListLimit = 8192;
int listFolderIntoFileList(const std::string& folder, const char* extension, bool folders);
