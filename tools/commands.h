// The commands of mvtool; each returns the process exit status (0 ok, 1 failed, 2 usage).
#pragma once

int toolBuild(int argc, char** argv);
int toolPack(int argc, char** argv);
int toolList(int argc, char** argv);
int toolExtract(int argc, char** argv);
int toolVerify(int argc, char** argv);
int toolDisasm(int argc, char** argv);
int toolMcg(int argc, char** argv);
int toolMv(int argc, char** argv);
int toolMovie(int argc, char** argv);
int toolFramePack(int argc, char** argv);
