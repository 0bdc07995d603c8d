// movane: the runtime that plays a title.
#include "shell/engine_main.h"

int main(int argc, char** argv) { return engineMain(argc, argv); }
