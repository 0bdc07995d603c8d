// The message catalogue source: the engine's own texts for every numbered message,
// then the title's messages.txt ("NUMBER = text" lines) replacing texts or adding
// numbers. Texts are formats for the engine's safe formatter (%s, %d ...).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/compiled_files.h"
#include "tools/diagnostics.h"

// The engine's default texts (CP932), in number order.
std::vector<CatalogueMessage> defaultMessages();

// Applies a messages.txt text to the list: a known number gets the new text in its
// place, a new number is appended. Errors go to diag under file.
void parseMessages(std::string_view text, std::string_view file, std::vector<CatalogueMessage>& messages, Diagnostics& diag);

// messages.txt text for a list (escapes as the parser reads them).
std::string printMessages(const std::vector<CatalogueMessage>& messages);
