// The script runtime's steps, in the order the shell calls them: the fixed tables, the
// compiled configuration, the menu root's records with the root trees, the system
// scripts; the menus at shutdown.
#pragma once

struct ObjectNode;

// The evaluator's opcode table and the command option bytes, before anything loads.
void buildFixedScriptTables();
// Loads mvbin\mvcfg.mbn: screen size (screenWidth, screenHeight), scriptThreadMode,
// debugMode and the file lookup's orders; the compiled configuration stays readable
// for the other subsystems (compiledConfiguration). 0, or nonzero after a report.
int loadCompiledConfiguration();
// Records of the menu root and of "M0" (its caption "M0"). 0, or -1 after a report.
int attachMenuRootRecords(ObjectNode* root, ObjectNode* m0);
// The system script files, then the task "SYSTEM" at SYSTEM_START. 0, or 1 after a
// report (the caller then asks the engine to close).
int loadSystemScripts();
// Shutdown: the menu records go; the nodes go with the root trees.
void destroyMenus();
// The task walk's message-text reset: a task with clearTextPending is visited.
void resetMessageTextBuffer();  // script/message_text.cpp
