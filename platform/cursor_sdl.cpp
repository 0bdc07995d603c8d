// Cursors through SDL. The up arrow and the help cursor have no SDL system cursor:
// they are small colour cursors drawn here.
#include <SDL.h>

#include "platform/cursor.h"

namespace {

// The cursor last made and shown here, owned by this file until a new one replaces it or
// hostFreeCursors frees it.
SDL_Cursor* current = nullptr;

bool haveDisplay()
{
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && SDL_strcmp(driver, "dummy") != 0 && SDL_strcmp(driver, "offscreen") != 0;
}

// The new cursor is shown before the old one is freed, so SDL's current cursor is never a freed
// one. A null cursor (failed creation) leaves the shown cursor and current unchanged.
void useCursor(SDL_Cursor* cursor)
{
    if (!cursor)
        return;
    SDL_SetCursor(cursor);
    if (current)
        SDL_FreeCursor(current);
    current = cursor;
}

// A 16 x 16 two-colour picture: '#' black, '.' white, ' ' clear.
SDL_Cursor* drawnCursor(const char* const rows[16], int hotX, int hotY)
{
    // Each row must hold at least 16 characters. Any character other than '#' or '.' becomes a
    // fully clear pixel.
    uint32_t pixels[16 * 16];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            char c = rows[y][x];
            pixels[y * 16 + x] = c == '#' ? 0xFF000000u : c == '.' ? 0xFFFFFFFFu : 0u;
        }
    // The pixels are 32-bit words, so a 16-pixel row is 16 x 4 = 64 bytes of pitch.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, 16, 16, 32, 64, SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return nullptr;
    SDL_Cursor* c = SDL_CreateColorCursor(s, hotX, hotY);
    SDL_FreeSurface(s);
    return c;
}

constexpr const char* upArrow[16] = {
    "       #        ", "      #.#       ", "     #...#      ", "    #.....#     ", "   #.......#    ",
    "  #.........#   ", " #####...#####  ", "     #...#      ", "     #...#      ", "     #...#      ",
    "     #...#      ", "     #...#      ", "     #...#      ", "     #...#      ", "     #####      ",
    "                ",
};
constexpr const char* helpArrow[16] = {
    "#               ", "##       ####   ", "#.#     #....#  ", "#..#   #..##..# ", "#...#  #..# #..#",
    "#....#     #..# ", "#.....#   #..#  ", "#......#  #..#  ", "#.......# #..#  ", "#....#### ####  ",
    "#.#..#    #..#  ", "## #..#   #..#  ", "#  #..#   ####  ", "    #..#        ", "    ####        ",
    "                ",
};

}  // namespace

void hostSetSystemCursor(int kind)
{
    // Without a real display nothing is made, and current keeps its value.
    if (!haveDisplay())
        return;
    // Kinds 4 and 13 use the drawn pictures, with the hot spot at the arrow's tip: (7, 0) is the
    // up arrow's top point and (0, 0) is the help arrow's top-left corner.
    if (kind == 4) {
        useCursor(drawnCursor(upArrow, 7, 0));
        return;
    }
    if (kind == 13) {
        useCursor(drawnCursor(helpArrow, 0, 0));
        return;
    }
    // Any kind not listed below, including 0 and negative values, keeps the arrow.
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (kind) {
    case 1: id = SDL_SYSTEM_CURSOR_IBEAM; break;
    case 2: id = SDL_SYSTEM_CURSOR_WAIT; break;
    case 3: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    case 5: id = SDL_SYSTEM_CURSOR_SIZENWSE; break;
    case 6: id = SDL_SYSTEM_CURSOR_SIZENESW; break;
    case 7: id = SDL_SYSTEM_CURSOR_SIZEWE; break;
    case 8: id = SDL_SYSTEM_CURSOR_SIZENS; break;
    case 9: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
    case 10: id = SDL_SYSTEM_CURSOR_NO; break;
    case 11: id = SDL_SYSTEM_CURSOR_HAND; break;
    case 12: id = SDL_SYSTEM_CURSOR_WAITARROW; break;
    default: break;
    }
    useCursor(SDL_CreateSystemCursor(id));
}

int hostSetColorCursor(const uint32_t* pixels, int32_t width, int32_t height, int32_t hotX, int32_t hotY)
{
    // A null buffer, or a side outside 1..hostCursorMaxSide, is refused before the display check,
    // so headless runs still report a bad image.
    if (!pixels || width < 1 || height < 1 || width > hostCursorMaxSide || height > hostCursorMaxSide)
        return hostCursorNoImage;
    // Example: with width 32, hotX 40 clamps to 31 and hotX -3 clamps to 0.
    hotX = hotX < 0 ? 0 : hotX >= width ? width - 1 : hotX;
    hotY = hotY < 0 ? 0 : hotY >= height ? height - 1 : hotY;
    // Headless: the image passed its checks, so the call counts as done though nothing is shown.
    if (!haveDisplay())
        return hostCursorOk;
    // Blue, green, red, alpha in memory order is ARGB8888 in a little-endian word.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s)
        return hostCursorNoImage;
    SDL_Cursor* c = SDL_CreateColorCursor(s, hotX, hotY);
    SDL_FreeSurface(s);
    if (!c)
        return hostCursorNoCursor;
    useCursor(c);
    return hostCursorOk;
}

void hostFreeCursors()
{
    if (!current)
        return;
    // The default cursor goes up first, so the cursor being freed is no longer in use.
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(current);
    current = nullptr;
}
