// The message text buffer: the text a title shows in its message window, gathered by
// the message commands, with one code per character ("1" single byte, "2" double
// byte, "E" the end of a message). Both buffers stay zero-terminated; the reset that a
// message end asks for runs when the ending task is next visited.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t messageBufferSize = 8192;

struct MessageTextBuffer {
    char text[messageBufferSize];
    char codes[messageBufferSize];
    int32_t textLength;
    int32_t codeLength;
    int32_t spareCounters[2];  // reset with the lengths; no other use
    uint8_t resetPending;
};

extern MessageTextBuffer messageTextBuffer;

// When a reset is pending: clears the flag, the four counters and both buffers.
void resetMessageTextBuffer();
// Empties everything, pending or not (tests, start-up).
void clearMessageText();

// Appends bytes with one code per character. With printableOnly a single byte outside
// 32..126 becomes a space. The caller has checked that they fit (messageTextFits).
void appendMessageText(const char* bytes, size_t length, bool printableOnly);
// Whether length more bytes fit both buffers within limit bytes of text.
bool messageTextFits(size_t length, int32_t limit);
// Appends the end code when it fits (an end that does not fit is dropped).
void appendMessageEnd();

// The system variables' view: reads give the buffer (the reader cuts it), writes
// replace it, cut before 8192 bytes, never inside a double-byte character.
const char* messageTextView();
const char* messageCodesView();
void setMessageTextFrom(const char* text);
void setMessageCodesFrom(const char* text);

// A text file's lines: ended by CR LF, CR or LF, each given to store (with
// withReturn set) while its index is below lines; then the rest of the file as one
// piece and an empty one after it. The pieces point into data. 0, or -1 when store
// failed.
using TextLineSink = int (*)(void* context, int64_t element, const char* bytes, size_t length, bool withReturn);
int splitTextFileLines(const char* data, size_t size, int64_t lines, TextLineSink store, void* context);

int cmdText();          // slot 108
int cmdTextValue();     // slot 112
int cmdTextEnd();       // slot 81
int cmdReadTextFile();  // slot 98
