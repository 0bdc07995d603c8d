// Comma-separated text files as the read-array and count commands take them. The text
// is split into fields, left to right, with a CR LF pair added at its end:
// - a comma ends a field unless it stands inside double or single quotes; each '"' and
//   '\'' toggles its own quoting (not inside the other) and stays in the field;
// - spaces and tabs before the first other character of a field are skipped (quote
//   characters do not end the skipping);
// - a line break (CR LF, a lone CR or a lone LF) ends the field, quoted or not; an
//   empty line gives an empty field;
// - a double-byte character is one unit (its second byte is never a comma or quote).
// A field is assembled in a 4096-byte buffer: a longer field is cut at 4095 bytes, on a
// character boundary. An empty text has no fields.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t textFieldCapacity = 4096;

enum class FieldEnd : uint8_t {
    comma,      // a comma outside quotes
    lineBreak,  // CR LF
    loneBreak,  // a CR or LF on its own
};

// Called once per field with its bytes (not terminated; valid only during the call),
// the way it ended, and whether the field's line was empty. A nonzero answer stops the
// split.
using TextFieldSink = int (*)(void* context, const char* field, size_t length, FieldEnd end, bool emptyLine);

// Splits text; returns the number of fields delivered.
int64_t splitTextFields(const char* text, size_t length, TextFieldSink sink, void* context);
// The number of fields the split would deliver.
int64_t countTextFields(const char* text, size_t length);
