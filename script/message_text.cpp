// The message text buffer's state and its appends.
#include "script/message_text.h"

#include <cstring>

#include "formats/sjis.h"

MessageTextBuffer messageTextBuffer;

void clearMessageText()
{
    // One memset zeroes both buffers, both lengths, the spare counters and the pending flag, so
    // the texts start terminated.
    std::memset(&messageTextBuffer, 0, sizeof messageTextBuffer);
}

void resetMessageTextBuffer()
{
    // The clear also drops the flag, so a second call does nothing until a message end sets it
    // again.
    if (messageTextBuffer.resetPending)
        clearMessageText();
}

bool messageTextFits(size_t length, int32_t limit)
{
    // Each byte adds at most one code, so the code buffer is checked with the same
    // limit: "E" codes can make it the longer one.
    return size_t(messageTextBuffer.textLength) + length <= size_t(limit) &&
           size_t(messageTextBuffer.codeLength) + length <= size_t(limit);
}

void appendMessageText(const char* bytes, size_t length, bool printableOnly)
{
    // Writing starts at the current terminators; room for length bytes plus the terminators comes
    // from the caller's messageTextFits check.
    char* text = messageTextBuffer.text + messageTextBuffer.textLength;
    char* codes = messageTextBuffer.codes + messageTextBuffer.codeLength;
    for (size_t i = 0; i < length;) {
        size_t n = sjisCharLength(bytes, i, length);
        if (n == 2) {
            *text++ = bytes[i];
            *text++ = bytes[i + 1];
            *codes++ = '2';
        } else {
            uint8_t b = uint8_t(bytes[i]);
            *text++ = (printableOnly && (b < 32 || b > 126)) ? ' ' : char(b);
            *codes++ = '1';
        }
        i += n;
    }
    *text = 0;
    *codes = 0;
    messageTextBuffer.textLength = int32_t(text - messageTextBuffer.text);
    messageTextBuffer.codeLength = int32_t(codes - messageTextBuffer.codes);
}

void appendMessageEnd()
{
    // The end code needs two bytes, itself and the terminator: at codeLength 8191 it is dropped.
    if (messageTextBuffer.codeLength >= messageBufferSize - 1)
        return;
    messageTextBuffer.codes[messageTextBuffer.codeLength++] = 'E';
    messageTextBuffer.codes[messageTextBuffer.codeLength] = 0;
}

const char* messageTextView() { return messageTextBuffer.text; }
const char* messageCodesView() { return messageTextBuffer.codes; }

void setMessageTextFrom(const char* text)
{
    messageTextBuffer.textLength = int32_t(sjisCopyCut(messageTextBuffer.text, sizeof messageTextBuffer.text, text));
}

void setMessageCodesFrom(const char* text)
{
    messageTextBuffer.codeLength = int32_t(sjisCopyCut(messageTextBuffer.codes, sizeof messageTextBuffer.codes, text));
}

int splitTextFileLines(const char* data, size_t size, int64_t lines, TextLineSink store, void* context)
{
    size_t pos = 0;
    int64_t i = 0;
    for (; i < lines; ++i) {
        size_t end = pos;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        // A last line without CR or LF leaves the loop, so it goes to store below as the rest,
        // without withReturn.
        if (end >= size)
            break;
        if (store(context, i, data + pos, end - pos, true) != 0)
            return -1;
        // CR LF counts as one break: for "ab\r\ncd", end is 2 and pos becomes 4; a lone CR or LF
        // advances by one.
        pos = end + ((data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ? 2 : 1);
    }
    if (store(context, i, data + pos, size - pos, false) != 0)
        return -1;
    // The trailing empty piece takes the next index and points at the end of data.
    return store(context, i + 1, data + size, 0, false);
}
