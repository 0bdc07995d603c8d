// A parameter text split the way a Windows command line is: blanks (spaces and tabs)
// separate words, double quotes group blanks into a word and are removed, and "" inside
// quotes stands for one quote. Nothing else is special.
#pragma once
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> splitCommandLineWords(std::string_view text);
