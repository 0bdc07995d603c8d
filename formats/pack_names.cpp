/*
 * Builds the codec for scrambled member names from fourteen swap pairs and a one-byte key, and
 * parses both from settings text. Blank settings fall back to the defaults.
 * packNameCodecFromSettings ties the parsers to makePackNameCodec, and defaultPackNameCodec builds
 * the default codec once.
 */
#include "formats/pack_names.h"

namespace {

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A decimal number 0-255 and nothing else.
bool parseByte(std::string_view s, uint8_t& value)
{
    s = trimBlanks(s);
    // More than three characters is refused before the loop, so v stays small; '007' is accepted
    // as 7, and '256' fails the range check.
    if (s.empty() || s.size() > 3)
        return false;
    unsigned v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + unsigned(c - '0');
    }
    if (v > 255)
        return false;
    value = uint8_t(v);
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

PackNameCodec makePackNameCodec(const PackNamePairs& pairs, uint8_t key)
{
    PackNameCodec c;
    for (int i = 0; i < 256; ++i)
        c.table[i] = uint8_t(i);
    // Pairs are swapped in order, so overlapping pairs chain: {1,2} then {2,3} leaves table[1] =
    // 2, table[2] = 3 and table[3] = 1.
    for (const PackNamePair& p : pairs) {
        uint8_t t = c.table[p.a];
        c.table[p.a] = c.table[p.b];
        c.table[p.b] = t;
    }
    // The table is a permutation, so every length has exactly one stored byte.
    for (int b = 0; b < 256; ++b)
        c.stored[c.table[255 - b]] = uint8_t(b);
    c.key = key;
    return c;
}

const PackNameCodec& defaultPackNameCodec()
{
    // The codec is built on first use and kept; C++ runs this static's initialisation once even
    // with several threads.
    static const PackNameCodec codec = makePackNameCodec(defaultPackNamePairs, defaultPackNameKey);
    return codec;
}

int parsePackNamePairs(std::string_view text, PackNamePairs& pairs, std::string& error)
{
    PackNamePairs parsed{};
    size_t count = 0;
    while (true) {
        size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        size_t dash = item.find('-');
        // The count is tested before each item is parsed, so a fifteenth item fails here instead
        // of writing past parsed.
        if (count == packNamePairCount) {
            error = "pack-name-table has more than fourteen pairs";
            return -1;
        }
        // An empty item, which includes an empty text, has no dash and fails here; blanks around
        // each number are trimmed by parseByte.
        if (dash == std::string_view::npos || !parseByte(item.substr(0, dash), parsed[count].a) ||
            !parseByte(item.substr(dash + 1), parsed[count].b)) {
            error = "pack-name-table: pair " + std::to_string(count + 1) + " is not two numbers 0-255 written a-b";
            return -1;
        }
        ++count;
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    if (count != packNamePairCount) {
        error = "pack-name-table needs fourteen pairs, found " + std::to_string(count);
        return -1;
    }
    // pairs is written only after all fourteen are valid, so a failed parse leaves it as it was.
    pairs = parsed;
    return 0;
}

int parsePackNameKey(std::string_view text, uint8_t& key, std::string& error)
{
    text = trimBlanks(text);
    // Any length other than two after trimming gives -1; '3c' becomes 3 * 16 + 12 = 60.
    int hi = text.size() == 2 ? hexDigit(text[0]) : -1;
    int lo = text.size() == 2 ? hexDigit(text[1]) : -1;
    if (hi < 0 || lo < 0) {
        error = "pack-name-key needs two hex digits";
        return -1;
    }
    key = uint8_t(hi * 16 + lo);
    return 0;
}

int packNameCodecFromSettings(std::string_view tableText, std::string_view keyText, PackNameCodec& codec, std::string& error)
{
    PackNamePairs pairs = defaultPackNamePairs;
    uint8_t key = defaultPackNameKey;
    // A blank setting keeps its default. error comes from whichever parser fails first, and codec
    // is assigned only at the end.
    if (!trimBlanks(tableText).empty() && parsePackNamePairs(tableText, pairs, error) != 0)
        return -1;
    if (!trimBlanks(keyText).empty() && parsePackNameKey(keyText, key, error) != 0)
        return -1;
    codec = makePackNameCodec(pairs, key);
    return 0;
}
