// The libraries the platform layer links of its own beyond SDL, for the library
// notice: one line each with its licence, or the empty text when none is linked.
#pragma once

const char* hostLibraryNotice();
