#include "services/text_fields.h"

#include <cstring>

#include "formats/sjis.h"

namespace {

// The field being assembled; bytes past the capacity are dropped whole characters at
// a time, so a cut never splits a double-byte character.
struct FieldBuffer {
    char bytes[textFieldCapacity];
    size_t length = 0;
    bool full = false;  // a character did not fit: the rest of the field is dropped
    void put(const char* p, size_t n)
    {
        if (full || length + n > textFieldCapacity - 1) {
            full = true;
            return;
        }
        for (size_t i = 0; i < n; ++i)
            bytes[length + i] = p[i];
        length += n;
    }
    // Single-byte characters: as many as fit, the rest dropped.
    void putSingles(const char* p, size_t n)
    {
        if (full)
            return;
        size_t room = textFieldCapacity - 1 - length;
        if (n > room) {
            n = room;
            full = true;
        }
        std::memcpy(bytes + length, p, n);
        length += n;
    }
};

struct Splitter {
    TextFieldSink sink;
    void* context;
    int64_t count = 0;
    bool stopped = false;

    void emit(FieldBuffer& f, FieldEnd end, bool emptyLine)
    {
        if (!stopped && sink && sink(context, f.bytes, f.length, end, emptyLine) != 0)
            stopped = true;
        ++count;
        f.length = 0;
        f.full = false;
    }
};

// One byte of the text at i, or of the CR LF pair added after it.
// Bytes with no role of their own once a field has begun: copied in runs.
inline bool plainByte(uint8_t c)
{
    return c != ',' && c != '"' && c != '\'' && c != '\r' && c != '\n' && !sjisIsLeadByte(c);
}

inline uint8_t byteAt(const char* text, size_t length, size_t i)
{
    if (i < length)
        return uint8_t(text[i]);
    return i == length ? '\r' : '\n';
}

}  // namespace

int64_t splitTextFields(const char* text, size_t length, TextFieldSink sink, void* context)
{
    if (length == 0)
        return 0;
    Splitter out{sink, context};
    static thread_local FieldBuffer field;
    field.length = 0;
    field.full = false;
    bool inDouble = false, inSingle = false;
    bool leading = true;      // still skipping blanks at the field's start
    bool lineEmpty = true;    // nothing but the line break on this line so far
    const size_t total = length + 2;
    for (size_t i = 0; i < total && !out.stopped;) {
        if (!leading && i < length && plainByte(uint8_t(text[i]))) {
            size_t j = i + 1;
            while (j < length && plainByte(uint8_t(text[j])))
                ++j;
            field.putSingles(text + i, j - i);
            lineEmpty = false;
            i = j;
            continue;
        }
        uint8_t c = byteAt(text, length, i);
        if (sjisIsLeadByte(c) && i + 1 < length) {
            char pair[2] = {char(c), text[i + 1]};
            field.put(pair, 2);
            leading = false;
            lineEmpty = false;
            i += 2;
            continue;
        }
        if (c == '\r' || c == '\n') {
            bool pair = c == '\r' && byteAt(text, length, i + 1) == '\n';
            out.emit(field, pair ? FieldEnd::lineBreak : FieldEnd::loneBreak, lineEmpty);
            i += pair ? 2 : 1;
            inDouble = inSingle = false;
            leading = true;
            lineEmpty = true;
            continue;
        }
        lineEmpty = false;
        if (c == ',' && !inDouble && !inSingle) {
            out.emit(field, FieldEnd::comma, false);
            leading = true;
            ++i;
            continue;
        }
        if ((c == ' ' || c == '\t') && leading) {
            ++i;
            continue;
        }
        if (c == '"' && !inSingle)
            inDouble = !inDouble;
        else if (c == '\'' && !inDouble)
            inSingle = !inSingle;
        else
            leading = false;
        char one = char(c);
        field.put(&one, 1);
        ++i;
    }
    return out.count;
}

int64_t countTextFields(const char* text, size_t length) { return splitTextFields(text, length, nullptr, nullptr); }
