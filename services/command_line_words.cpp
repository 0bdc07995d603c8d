/*
 * Splits text into words in one pass by the rules in the header. A quote pair makes a word even
 * when empty: a "" b gives a, an empty word, and b.
 */
#include "services/command_line_words.h"

std::vector<std::string> splitCommandLineWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            // A doubled quote yields one quote only inside quotes.
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                word.push_back('"');
                ++i;
            } else {
                quoted = !quoted;
            }
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}
