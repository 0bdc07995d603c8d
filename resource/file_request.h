// Loading data files by name. locateFile decides where a name lives (preload cache,
// compiler-link files, packs, loose files, in the title's order); loadFile brings the
// bytes into a new buffer that the caller frees with free().
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// File type codes, by extension; loaders choose their decoder by this code.
enum FileType : uint8_t {
    fileTypeOther = 0,
    fileTypeBmp = 1,
    fileTypePng = 2,
    fileTypeJpeg = 3,
    fileTypeGif = 4,
    fileTypeWave = 5,
    fileTypeOgg = 6,
    fileTypePsd = 7,
    fileTypeMcg = 8,
    fileTypePsb = 9,
    fileTypeWebp = 10,
};

enum FileSource : uint8_t {
    fileSourceNone = 0,
    fileSourceLoose = 1,
    fileSourcePack = 2,
    fileSourceCompilerLink = 3,
    fileSourceCache = 4,
};

struct FileRequest {
    uint32_t size = 0;
    uint8_t* data = nullptr;  // from loadFile; owned by the caller (free())
    uint8_t source = fileSourceNone;
    uint8_t type = fileTypeOther;
    int32_t indexPosition = -1;
    int32_t packNumber = -1;
    int64_t entryPosition = -1;
    int32_t linkFile = -1;
    int32_t cacheNumber = -1;
    int32_t cacheSlot = -1;
};

// Canonical file name: '\' and '/' folded to single '\', "." and ".." folded,
// ASCII letters lowered, double-byte characters untouched. Returns 0, or -1 when
// the result does not fit in cap bytes.
int canonicalName(const char* name, char* out, size_t cap);

// Positive source number when found, 0 when not found, -2 when a pack cannot be
// opened. name must be canonical.
int locateFile(FileRequest& request, const char* name, bool detectType);

// 0 with data and size set, or a negative value after a reported message.
int loadFile(FileRequest& request, const char* nameForMessages);

// Kind: 0 picture, 1 sound, 9 any file. 0 found, 1 not found, -1 pack error.
// The resolved canonical name goes to out (cap bytes, at most 260 used).
int resolveMediaName(FileRequest& request, char* out, size_t cap, const char* name, int kind);

// Type code by extension, ignoring ASCII case (".jpeg" is not recognised).
uint8_t fileTypeOfName(const char* name);

// The title's lookup settings, written by the mvcfg.mbn loader (all zero until then).
// Loose files are tried before packs when the setting that applies is nonzero and no
// pack is appended to the runtime: looseFirstPacked in a packed title, else
// looseFirstUnpacked.
extern uint8_t looseFirstUnpacked;
extern uint8_t looseFirstPacked;
// Extensions tried for a picture named without one: 1 .png, 2 .bmp, 3 .jpg, 4 .gif,
// 5 .psb, 6 .webp; any other value skips the position.
extern uint8_t pictureExtensionOrder[7];
// The same for sounds: 1 .ogg, 2 .wav.
extern uint8_t soundExtensionOrder[2];

// The folder loose title files are named relative to (the title's current
// directory): a host path; empty means the application folder. The compiler link
// and the change-folder command set it.
extern std::string currentTitleFolder;

// Clears the settings above (tests).
void resetLookupSettings();
