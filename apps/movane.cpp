// movane: the runtime that plays a title.
#include "engine/engine_main.h"

int main(int argc, char** argv) { return engineMain(argc, argv); }
