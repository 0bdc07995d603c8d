/*
 * Reads and writes the text input record. parseReplay walks the text line by line and splits each
 * line into at most eight words. The header must come first, and pads and seed lines are only
 * accepted before any frame line. Frame lines set the current frame, with an optional clock
 * reading, and every other line goes to parseEvent, which fills a ReplayEvent tagged with that
 * frame. replayEventLine goes the other way, from an event to a line. A fault stops parsing at
 * once; out has been reset and may hold the events read before the fault.
 */
#include "input/replay_file.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/options.h"
#include "formats/input_key_list.h"

namespace {

// Longer lines are refused before they are split.
constexpr size_t maxLineLength = 4096;
// At 120 units a notch this allows 1000 notches either way.
constexpr int64_t maxWheelUnits = 120 * 1000;

// Up to eight words, as views into the line; a count of 9 marks a line with more.
struct Words {
    std::string_view w[8];
    int count = 0;
};

Words split(std::string_view line)
{
    Words words;
    size_t i = 0;
    // The loop stops after eight words, and what is left of the line then decides whether there
    // was a ninth.
    while (i < line.size() && words.count < 8) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            words.w[words.count++] = line.substr(start, i - start);
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    // For example, "a b c d e f g h i" fills eight words and finds "i" here, so the count becomes
    // 9 and parseReplay refuses the line.
    if (i < line.size())
        words.count = 9;  // too many words
    return words;
}

bool number(std::string_view text, int64_t low, int64_t high, int64_t& value)
{
    // Twenty characters hold any signed 64-bit decimal with its sign; the copy adds the terminator
    // strtoll needs, because a view has none.
    if (text.empty() || text.size() > 20)
        return false;
    char buffer[24];
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
    char* end = nullptr;
    long long v = std::strtoll(buffer, &end, 10);
    // Text such as "12x" leaves end short of the terminator. A refused value leaves value as it
    // was.
    if (*end != 0 || v < low || v > high)
        return false;
    value = v;
    return true;
}

bool upOrDown(std::string_view word, int32_t& down)
{
    if (word == "down" || word == "up") {
        down = word == "down" ? 1 : 0;
        return true;
    }
    return false;
}

// Names and numbers both give 1, 2, 4, 5 or 6; 3 and anything else give 0, which parseEvent treats
// as unknown.
int32_t buttonCode(std::string_view word)
{
    static constexpr struct {
        const char* name;
        int32_t code;
    } names[] = {{"left", 1}, {"right", 2}, {"middle", 4}, {"x1", 5}, {"x2", 6}};
    for (const auto& n : names)
        if (word == n.name)
            return n.code;
    int64_t code = 0;
    if (number(word, 1, 6, code) && code != 3)
        return int32_t(code);
    return 0;
}

// The scanned keys' codes and names, as $hold_NAME has them.
struct ScannedKeyName {
    int32_t code;
    const char* name;
};
constexpr ScannedKeyName scannedKeyNames[] = {
#define MOVANE_KEY_NAME(index, code, name) {code, #name},
    MOVANE_INPUT_KEYS(MOVANE_KEY_NAME)
#undef MOVANE_KEY_NAME
};

// A key by the scanned keys' names (as $hold_NAME has them), then by the names and
// codes --key takes.
int32_t keyCodeOfName(std::string_view word)
{
    for (const ScannedKeyName& n : scannedKeyNames) {
        // Entries with codes below 8 are never matched by name here, and names of a different
        // length are skipped before the case-blind compare.
        if (n.code < 8 || std::strlen(n.name) != word.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < word.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(word[i])) == std::tolower(static_cast<unsigned char>(n.name[i]));
        if (same)
            return n.code;
    }
    // virtualKeyOfName takes a terminated string, so the view is copied; a result of 0 is refused
    // as "unknown key".
    std::string name(word);
    return virtualKeyOfName(name.c_str());
}

// One event line (not frame, pads or the header). Empty on success, else the fault.
const char* parseEvent(const Words& w, ReplayEvent& e)
{
    std::string_view verb = w.w[0];
    // Numbers are parsed into 64-bit values first and narrowed into the event only once they are
    // in range.
    int64_t a = 0, b = 0, c = 0, d = 0;
    if (verb == "key") {
        e.kind = ReplayKind::key;
        if (w.count != 3)
            return "a key line is: key NAME down|up";
        e.a = keyCodeOfName(w.w[1]);
        if (e.a == 0)
            return "unknown key";
        return upOrDown(w.w[2], e.b) ? "" : "a key goes down or up";
    }
    if (verb == "button") {
        e.kind = ReplayKind::key;
        // The assignment inside the test stores the code before down or up is checked. A button
        // becomes a key event with codes 1-6, which keyLine turns back into a button line.
        if (w.count != 3 || (e.a = buttonCode(w.w[1])) == 0 || !upOrDown(w.w[2], e.b))
            return "a button line is: button left|right|middle|x1|x2 down|up";
        return "";
    }
    if (verb == "pointer" || verb == "tap") {
        e.kind = verb == "tap" ? ReplayKind::tap : ReplayKind::pointer;
        if (w.count != 3 || !number(w.w[1], INT32_MIN, INT32_MAX, a) || !number(w.w[2], INT32_MIN, INT32_MAX, b))
            return "a pointer or tap line is: pointer|tap X Y";
        e.a = int32_t(a);
        e.b = int32_t(b);
        return "";
    }
    if (verb == "wheel") {
        e.kind = ReplayKind::wheel;
        if (w.count != 2 || !number(w.w[1], -maxWheelUnits, maxWheelUnits, a))
            return "a wheel line is: wheel UNITS (at most 120000 either way)";
        e.a = int32_t(a);
        return "";
    }
    if (verb == "focus") {
        e.kind = ReplayKind::focus;
        if (w.count != 2 || (w.w[1] != "gained" && w.w[1] != "lost"))
            return "a focus line is: focus gained|lost";
        e.a = w.w[1] == "gained" ? 1 : 0;
        return "";
    }
    if (verb == "pad") {
        // "pad J unplugged" is tried first; any other pad line must have exactly five words.
        if (w.count == 3 && w.w[2] == "unplugged" && number(w.w[1], 0, inputPadCount - 1, a)) {
            e.kind = ReplayKind::padUnplugged;
            e.a = int32_t(a);
            return "";
        }
        e.kind = ReplayKind::pad;
        if (w.count != 5 || !number(w.w[1], 0, inputPadCount - 1, a) || !number(w.w[2], 0, 65535, b) ||
            !number(w.w[3], 0, 65535, c) || !number(w.w[4], 0, UINT32_MAX, d))
            return "a pad line is: pad J X Y BUTTONS (J 0-15, X and Y 0-65535) or pad J unplugged";
        e.a = int32_t(a);
        e.b = int32_t(b);
        e.c = int32_t(c);
        e.buttons = uint32_t(d);
        return "";
    }
    return "unknown line";
}

// A key's line: buttons by their names, keys by the table's names (a bare digit would
// read as the digit key), other codes in decimal.
std::string keyLine(int32_t code, bool down)
{
    const char* state = down ? " down" : " up";
    static constexpr const char* buttons[] = {nullptr, "left", "right", nullptr, "middle", "x1", "x2"};
    if (code >= 1 && code <= 6 && buttons[code])
        return std::string("button ") + buttons[code] + state;
    for (const ScannedKeyName& n : scannedKeyNames)
        if (n.code == code && code >= 8)
            return std::string("key ") + n.name + state;
    return "key " + std::to_string(code) + state;
}

}  // namespace

int parseReplay(std::string_view text, const std::string& name, ReplayScript& out, std::string& error)
{
    out = ReplayScript{};
    uint64_t frame = 0;
    bool header = false;
    size_t lineNumber = 0;
    // Every fault goes through here, so the message names the line just read; blank and comment
    // lines count too.
    auto fail = [&](const char* what) {
        error = name + ":" + std::to_string(lineNumber) + ": " + what;
        return -1;
    };
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // A last line without a newline moves pos past text.size() and ends the loop.
        pos = end + 1;
        ++lineNumber;
        // A CRLF file reads like an LF file.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > maxLineLength)
            return fail("line too long");
        Words w = split(line);
        // Blank lines, and lines whose first word starts with '#', are skipped, even before the
        // header.
        if (w.count == 0 || w.w[0][0] == '#')
            continue;
        if (w.count > 8)
            return fail("too many words");
        if (!header) {
            if (w.count != 2 || w.w[0] != "movane-input" || w.w[1] != "1")
                return fail("not an input record (the first line is: movane-input 1)");
            header = true;
            continue;
        }
        int64_t value = 0, clock = 0;
        if (w.w[0] == "pads") {
            // frame is still 0 only before the first frame line, so "pads 2" after "frame 1" is
            // refused.
            if (w.count != 2 || frame != 0 || !number(w.w[1], 0, inputPadCount, value))
                return fail("a pads line (0-16) comes before the first frame");
            out.pads = int32_t(value);
            continue;
        }
        if (w.w[0] == "seed") {
            if (w.count != 2 || frame != 0 || !number(w.w[1], 0, UINT32_MAX, value))
                return fail("a seed line (0-4294967295) comes before the first frame");
            out.seeded = true;
            out.seed = uint32_t(value);
            continue;
        }
        if (w.w[0] == "frame") {
            // "frame 12 clock 400" sets frame 12 and records 400 for it; "frame 12 clock" has
            // three words and is refused.
            bool withClock = w.count == 4 && w.w[2] == "clock" && number(w.w[3], 0, UINT32_MAX, clock);
            if ((w.count != 2 && !withClock) || !number(w.w[1], 1, INT64_MAX, value))
                return fail("a frame line is: frame N [clock MS] (N from 1)");
            // An equal number is allowed, so a repeated "frame 12" just goes on adding to frame
            // 12.
            if (uint64_t(value) < frame)
                return fail("frames go backwards");
            frame = uint64_t(value);
            if (withClock)
                out.clocks.push_back({frame, uint32_t(clock)});
            continue;
        }
        if (frame == 0)
            return fail("an event before the first frame line");
        ReplayEvent e;
        e.frame = frame;
        const char* fault = parseEvent(w, e);
        if (*fault)
            return fail(fault);
        out.events.push_back(e);
    }
    if (!header) {
        lineNumber = 1;
        return fail("not an input record (the first line is: movane-input 1)");
    }
    return 0;
}

std::string replayEventLine(const ReplayEvent& e)
{
    // Each kind writes its fields in the order parseEvent reads them.
    auto n = [](int64_t v) { return std::to_string(v); };
    switch (e.kind) {
    case ReplayKind::key: return keyLine(e.a, e.b != 0);
    case ReplayKind::pointer: return "pointer " + n(e.a) + " " + n(e.b);
    case ReplayKind::wheel: return "wheel " + n(e.a);
    case ReplayKind::tap: return "tap " + n(e.a) + " " + n(e.b);
    case ReplayKind::focus: return e.a ? "focus gained" : "focus lost";
    case ReplayKind::pad: return "pad " + n(e.a) + " " + n(e.b) + " " + n(e.c) + " " + n(e.buttons);
    case ReplayKind::padUnplugged: return "pad " + n(e.a) + " unplugged";
    }
    return "";
}
