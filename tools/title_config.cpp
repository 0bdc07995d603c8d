/*
 * Turns title.cfg text into a TitleConfig, encodes its mvcfg.mbn fields as a fixed little-endian
 * block followed by the title bytes, decodes that block again, and prints title.cfg text from a
 * config. Parsing goes line by line through forEachSettingLine: each key is passed through
 * normalKey and then handed to a typed parser (parseBool, parseInt, parseOrder), which reports a
 * bad value at the value's own column. Extension orders are kept as indexes into pictureNames or
 * soundNames, with 0 marking an unused slot; printOrder turns them back into names.
 * readConfiguration and printTitleConfig cover only the mvcfg.mbn fields, so the build settings
 * keep their defaults on that path.
 */
#include "tools/title_config.h"

#include <cstring>

#include "formats/script_file_layout.h"
#include "formats/sjis.h"
#include "platform/textconv.h"
#include "tools/expr_printer.h"
#include "tools/script_lexer.h"
#include "tools/source_text.h"

namespace {

// The index of a name is the code stored in an order array, so index 0 stays empty and code 0 can
// mean an unused slot.
constexpr const char* pictureNames[] = {"", "png", "bmp", "jpg", "gif", "psb", "webp"};
constexpr const char* soundNames[] = {"", "ogg", "wav"};

// Keys compare without case, with '-' and '_' alike.
std::string normalKey(std::string_view k)
{
    // Maps "Show_Window" to "show-window". parseBool also runs values through it, so "YES" and
    // "Yes" are accepted.
    std::string out;
    for (char c : k)
        out += c == '_' ? '-' : asciiLower(c);
    return out;
}

bool parseBool(std::string_view v, bool& out)
{
    std::string s = normalKey(v);
    if (s == "yes" || s == "true" || s == "on" || s == "1") {
        out = true;
        return true;
    }
    if (s == "no" || s == "false" || s == "off" || s == "0") {
        out = false;
        return true;
    }
    return false;
}

bool parseInt(std::string_view v, int64_t lo, int64_t hi, int64_t& out)
{
    // Twelve characters allow at most 12 digits, so n stays far below the int64_t limit and the
    // loop cannot overflow.
    if (v.empty() || v.size() > 12)
        return false;
    bool negative = v[0] == '-';
    size_t i = negative ? 1 : 0;
    // A lone "-" has no digits and is rejected.
    if (i == v.size())
        return false;
    int64_t n = 0;
    for (; i < v.size(); ++i) {
        if (v[i] < '0' || v[i] > '9')
            return false;
        n = n * 10 + (v[i] - '0');
    }
    // out is written before the range check, so "-5" with lo 0 sets out to -5 and still returns
    // false; callers use n only on true.
    out = negative ? -n : n;
    return out >= lo && out <= hi;
}

std::vector<std::string> splitList(std::string_view v)
{
    // Commas, spaces and tabs all separate items, and runs of them give no empty items: "png,,
    // bmp" gives {"png", "bmp"}.
    std::vector<std::string> items;
    std::string cur;
    for (char c : v) {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!cur.empty())
                items.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        items.push_back(cur);
    return items;
}

template <size_t N, size_t M>
bool parseOrder(std::string_view v, const char* const (&names)[M], std::array<uint8_t, N>& order, size_t used)
{
    // Starts zero-filled, so every slot past the listed names becomes 0 (unused). order is
    // assigned only on success, so a rejected value leaves the previous order in place.
    std::array<uint8_t, N> out{};
    std::vector<std::string> items = splitList(v);
    // used caps the number of names below the array size (7 of 8 for pictures, 2 of 4 for sounds).
    // An empty value gives zero items and is accepted as an all-zero order.
    if (items.size() > used)
        return false;
    for (size_t i = 0; i < items.size(); ++i) {
        std::string name = normalKey(items[i]);
        // A leading dot is allowed, so ".png" matches like "png".
        if (!name.empty() && name[0] == '.')
            name.erase(0, 1);
        uint8_t code = 0;
        for (size_t k = 1; k < M; ++k)
            if (name == names[k])
                code = uint8_t(k);
        // No match leaves code at 0 and rejects the whole value. For example, "webp, png" gives
        // {6, 1, 0, ...}.
        if (!code)
            return false;
        out[i] = code;
    }
    order = out;
    return true;
}

template <size_t N, size_t M>
std::string printOrder(const std::array<uint8_t, N>& order, const char* const (&names)[M], size_t used)
{
    std::string out;
    for (size_t i = 0; i < used; ++i) {
        // Codes read from a compiled file can be any byte, so 0 and out-of-table codes are
        // skipped; the printed list then parses again.
        if (order[i] == 0 || order[i] >= M)
            continue;
        if (!out.empty())
            out += ", ";
        out += names[order[i]];
    }
    return out;
}

}  // namespace

void parseTitleConfig(std::string_view text, std::string_view file, TitleConfig& config, Diagnostics& diag)
{
    // Each setting line runs through this lambda, so each early return drops only that one line.
    forEachSettingLine(text, file, diag, [&](const SettingLine& l) {
        size_t eq = l.text.find('=');
        if (eq == std::string_view::npos) {
            diag.error(file, l.pos, "expected key = value");
            return;
        }
        std::string key = normalKey(trimBlanks(l.text.substr(0, eq)));
        std::string_view value = trimBlanks(l.text.substr(eq + 1));
        // The column comes from pointer arithmetic, which requires l.text, and so value, to view
        // the same storage as l.raw.
        size_t valueOffset = size_t(value.data() - l.raw.data());
        SourcePos valuePos{l.pos.line, utf8Column(l.raw, valueOffset)};
        auto bad_ = [&](const std::string& what) { diag.error(file, valuePos, "'" + key + "' " + what); };
        bool flag = false;
        int64_t n = 0;
        if (key == "title") {
            std::string bytes;
            // A quoted title is decoded with escapes from the bytes between the quotes. An
            // unquoted title is converted from UTF-8 to CP932, and a failure is reported at the
            // column of the character that cannot be converted.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                if (!decodeEscapes(l.raw, valueOffset + 1, valueOffset + value.size() - 1, l.pos.line, file, diag, bytes))
                    return;
            } else {
                size_t badChar = 0;
                if (!utf8ToCp932(value, bytes, badChar)) {
                    diag.error(file, {l.pos.line, utf8Column(l.raw, valueOffset + badChar)}, "this character has no Shift-JIS (CP932) form");
                    return;
                }
            }
            // The limit is checked on the CP932 bytes, not on the UTF-8 source characters.
            if (bytes.size() > mvcfg::titleMaxLength)
                bad_("is longer than 128 bytes in Shift-JIS (" + std::to_string(bytes.size()) + ")");
            else
                config.title = bytes;
        } else if (key == "width" || key == "height") {
            // Both width and height are checked against mvcfg::maxScreenWidth here. The minimums
            // are checked only after every line has been read, because the two keys may sit on
            // separate lines.
            if (!parseInt(value, 0, mvcfg::maxScreenWidth, n))
                bad_("takes a number of pixels (0 with the other 0 for the desktop size)");
            else
                (key == "width" ? config.width : config.height) = int32_t(n);
        } else if (key == "sound") {
            // yes: sound when the device opens; required: no start without it.
            if (value == "required")
                config.sound = 2;
            else if (parseBool(value, flag))
                config.sound = flag ? 1 : 0;
            else
                bad_("takes yes, no or required");
        } else if (key == "show-window" || key == "debug" || key == "resizable" || key == "framed" ||
                   key == "loose-first" || key == "loose-first-packed" || key == "default-messages") {
            // The return skips the assignment chain below, so a bad value leaves the field
            // unchanged.
            if (!parseBool(value, flag)) {
                bad_("takes yes or no");
                return;
            }
            if (key == "show-window") config.showWindow = flag;
            else if (key == "debug") config.debug = flag;
            else if (key == "resizable") config.resizable = flag;
            else if (key == "framed") config.framed = flag;
            else if (key == "loose-first") config.looseFirst = flag;
            else if (key == "loose-first-packed") config.looseFirstPacked = flag;
            else config.defaultMessages = flag;
        } else if (key == "script-thread") {
            if (!parseBool(value, flag))
                bad_("takes yes or no");
            else
                config.scriptThread = flag ? 1 : 0;
        } else if (key == "spare-flag") {
            // The range is 0 to 255 because the field is a uint8_t.
            if (!parseInt(value, 0, 255, n))
                bad_("takes a number from 0 to 255");
            else
                config.spareFlag = uint8_t(n);
        } else if (key == "picture-extensions") {
            if (!parseOrder(value, pictureNames, config.pictureOrder, 7))
                bad_("takes up to 7 of png, bmp, jpg, gif, psb, webp");
        } else if (key == "sound-extensions") {
            if (!parseOrder(value, soundNames, config.soundOrder, 2))
                bad_("takes up to 2 of ogg, wav");
        } else if (key == "scripts") {
            // Stored as written, with no check that the folder exists.
            config.scripts = std::string(value);
        } else if (key == "data") {
            // Data folders use the same separators as the extension lists.
            config.data = splitList(value);
        } else if (key == "pack") {
            // Rejects an empty name and any '/' or '\', because the pack is written directly into
            // the output folder.
            if (value.empty() || value.find_first_of("/\\") != std::string_view::npos)
                bad_("takes a file name without folders");
            else
                config.pack = std::string(value);
        } else if (key == "messages") {
            config.messages = std::string(value);
        } else {
            // Reported at the start of the line rather than at the value.
            diag.error(file, l.pos, "unknown key '" + key + "'");
        }
    });
    // Only 0 x 0 selects the desktop size. A single zero is still checked against the minimums:
    // width 0 with height 600 is an error.
    bool desktop = config.width == 0 && config.height == 0;
    if (!desktop && (config.width < mvcfg::minScreenWidth || config.height < mvcfg::minScreenHeight))
        diag.error(file, {}, "the screen must be at least 128 x 16 (or 0 x 0 for the desktop size); it is " +
                                 std::to_string(config.width) + " x " + std::to_string(config.height));
}

std::vector<uint8_t> writeConfiguration(const TitleConfig& c)
{
    // mvcfg::title is both the size of the fixed part and the offset of the title bytes. The array
    // is zero-filled, so every byte that is not written below stays 0.
    std::array<uint8_t, mvcfg::title> fixed{};
    uint8_t* out = fixed.data();
    std::memcpy(out, "MVCF", 4);
    writeLe32(out + 4, compiledFormatVersion);
    writeLe32(out + mvcfg::screenWidth, uint32_t(c.width));
    writeLe32(out + mvcfg::screenHeight, uint32_t(c.height));
    // Bool fields are stored as 32-bit values 0 or 1.
    writeLe32(out + mvcfg::showAtFirstFrame, c.showWindow);
    std::memcpy(out + mvcfg::pictureExtensionOrder, c.pictureOrder.data(), mvcfg::pictureExtensionOrderSize);
    std::memcpy(out + mvcfg::soundExtensionOrder, c.soundOrder.data(), mvcfg::soundExtensionOrderSize);
    writeLe32(out + mvcfg::scriptThreadMode, uint32_t(c.scriptThread));
    writeLe32(out + mvcfg::debugMode, c.debug);
    writeLe32(out + mvcfg::soundEnabled, c.sound);
    writeLe32(out + mvcfg::resizableWindow, c.resizable);
    writeLe32(out + mvcfg::windowFrameStyle, c.framed);
    writeLe32(out + mvcfg::storedFlag, c.spareFlag);
    writeLe32(out + mvcfg::looseFirstUnpacked, c.looseFirst);
    writeLe32(out + mvcfg::looseFirstPacked, c.looseFirstPacked);
    // The title length is a 16-bit field, and the title bytes follow the fixed part directly.
    writeLe16(out + mvcfg::titleLength, uint16_t(c.title.size()));
    std::vector<uint8_t> file;
    file.reserve(fixed.size() + c.title.size());
    for (uint8_t byte : fixed)
        file.push_back(byte);
    for (char ch : c.title)
        file.push_back(uint8_t(ch));
    return file;
}

bool readConfiguration(const std::vector<uint8_t>& bytes, TitleConfig& c, std::string& error)
{
    // Checks the fixed part first, so the subtraction below cannot wrap.
    if (bytes.size() < mvcfg::title) {
        error = "shorter than the fixed fields";
        return false;
    }
    const uint8_t* p = bytes.data();
    size_t length = readLe16(p + mvcfg::titleLength);
    // Rejects a title length that would read past the end of the buffer.
    if (bytes.size() - mvcfg::title < length) {
        error = "the title runs past the end of the file";
        return false;
    }
    c.title.assign(reinterpret_cast<const char*>(p + mvcfg::title), length);
    c.width = readLeI32(p + mvcfg::screenWidth);
    c.height = readLeI32(p + mvcfg::screenHeight);
    // Bool fields test only their first byte, which is the low byte of the little-endian value
    // writeConfiguration stores as 0 or 1.
    c.showWindow = p[mvcfg::showAtFirstFrame] != 0;
    std::memcpy(c.pictureOrder.data(), p + mvcfg::pictureExtensionOrder, mvcfg::pictureExtensionOrderSize);
    std::memcpy(c.soundOrder.data(), p + mvcfg::soundExtensionOrder, mvcfg::soundExtensionOrderSize);
    // Read as a full 32-bit value so that printTitleConfig can report a value other than 0 or 1.
    c.scriptThread = readLeI32(p + mvcfg::scriptThreadMode);
    c.debug = p[mvcfg::debugMode] != 0;
    // The raw byte is kept, so 2 still means "required".
    c.sound = p[mvcfg::soundEnabled];
    c.resizable = p[mvcfg::resizableWindow] != 0;
    c.framed = p[mvcfg::windowFrameStyle] != 0;
    c.spareFlag = p[mvcfg::storedFlag];
    c.looseFirst = p[mvcfg::looseFirstUnpacked] != 0;
    c.looseFirstPacked = p[mvcfg::looseFirstPacked] != 0;
    return true;
}

std::string printTitleConfig(const TitleConfig& c)
{
    auto yesNo = [](bool b) { return b ? "yes" : "no"; };
    std::string out;
    // printTextLiteral quotes the title, so parsing reads it back through the escape-decoding
    // path.
    out += "title = " + printTextLiteral(c.title) + "\n";
    out += "width = " + std::to_string(c.width) + "\n";
    out += "height = " + std::to_string(c.height) + "\n";
    out += std::string("show-window = ") + yesNo(c.showWindow) + "\n";
    out += "picture-extensions = " + printOrder(c.pictureOrder, pictureNames, 7) + "\n";
    out += "sound-extensions = " + printOrder(c.soundOrder, soundNames, 2) + "\n";
    // A value other than 0 or 1 can come only from a compiled file. It is printed as a comment, so
    // the text still parses and the key falls back to its default.
    if (c.scriptThread == 0 || c.scriptThread == 1)
        out += std::string("script-thread = ") + yesNo(c.scriptThread == 1) + "\n";
    else
        out += "# script-thread holds " + std::to_string(c.scriptThread) + ", which the engine refuses\n";
    out += std::string("debug = ") + yesNo(c.debug) + "\n";
    out += std::string("sound = ") + (c.sound == 2 ? "required" : yesNo(c.sound != 0)) + "\n";
    out += std::string("resizable = ") + yesNo(c.resizable) + "\n";
    out += std::string("framed = ") + yesNo(c.framed) + "\n";
    out += "spare-flag = " + std::to_string(c.spareFlag) + "\n";
    out += std::string("loose-first = ") + yesNo(c.looseFirst) + "\n";
    out += std::string("loose-first-packed = ") + yesNo(c.looseFirstPacked) + "\n";
    return out;
}
