// The four root trees and their start children: layer set "W0" (key 1); the task group
// with the empty name (key 100) and the task "SYSTEM" (key 100); sound group "S0"
// (key 1); menu "M0" (key 0). Records of layers, sounds and menus come from their
// subsystems; the task records are made here.
#pragma once

// 0, or -1 after a report.
int createRootTrees();
// Deletes all four trees with their task records (tests; the end of a run).
void deleteRootTrees();
// The task "SYSTEM" (null before the roots exist).
struct ObjectNode* systemTaskNode();
