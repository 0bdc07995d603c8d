// Canonical file names: what the packer hashed and what every lookup compares.
// The folding of '.', '..' and '/' runs is the object tree's path rule with no
// default group: a leading ':' or ":/" is dropped, a ".." at the start removes
// nothing, a trailing '/' is dropped. Separators are only looked for outside
// double-byte characters (a second byte may be 0x5C, '\'), and second bytes are
// never lowered.
#include <cstring>

#include "formats/sjis.h"
#include "resource/file_request.h"

namespace {

// Copies name into out with '\' turned into '/' and single-byte letters lowered.
// Returns the length, or -1 when it does not fit.
long copyLowered(const char* name, size_t length, char* out, size_t cap)
{
    if (length >= cap)
        return -1;
    for (size_t i = 0; i < length;) {
        size_t n = sjisCharLength(name, i, length);
        if (n == 2) {
            out[i] = name[i];
            out[i + 1] = name[i + 1];
        } else {
            out[i] = name[i] == '\\' ? '/' : asciiLower(name[i]);
        }
        i += n;
    }
    return long(length);
}

// Folds the '/'-separated components of text in place, joining them with '\'.
// '/' is never a second byte of a double-byte character, so a byte scan is safe.
size_t foldComponents(char* text, size_t length)
{
    size_t w = 0;
    for (size_t r = 0; r < length;) {
        size_t end = r;
        while (end < length && text[end] != '/')
            ++end;
        size_t n = end - r;
        if (n == 2 && text[r] == '.' && text[r + 1] == '.') {
            // Back to the previous separator (or the start); the components
            // written so far contain no '/', and '\' only as a separator or as a
            // second byte, so look for the separator the way it was written.
            size_t cut = 0;
            for (size_t i = 0; i < w;) {
                size_t step = sjisCharLength(text, i, w);
                if (step == 1 && text[i] == '\\')
                    cut = i;
                i += step;
            }
            w = cut;
        } else if (n > 0 && !(n == 1 && text[r] == '.')) {
            if (w > 0)
                text[w++] = '\\';
            std::memmove(text + w, text + r, n);
            w += n;
        }
        r = end + 1;
    }
    return w;
}

}  // namespace

int canonicalName(const char* name, char* out, size_t cap)
{
    if (!name || !out || cap == 0)
        return -1;
    long length = copyLowered(name, std::strlen(name), out, cap);
    if (length < 0)
        return -1;
    size_t start = 0;
    if (length >= 1 && out[0] == ':')
        start = (length >= 2 && out[1] == '/') ? 2 : 1;
    size_t folded = foldComponents(out + start, size_t(length) - start);
    std::memmove(out, out + start, folded);
    out[folded] = 0;
    return 0;
}
