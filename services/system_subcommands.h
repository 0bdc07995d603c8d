// The system command's sub-commands beyond the debug log: each reads the argument
// block of the current instruction and returns 0, or -1 after a fatal report.
#pragma once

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
