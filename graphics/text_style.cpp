// The font slots and the default text style record: their state and start-up values.
#include "graphics/text_style.h"

#include "graphics/draw_slots.h"
#include "graphics/glyph_cache.h"
#include "platform/font_list.h"
#include "platform/glyph_raster.h"

FontSlot fontSlots[fontSlotCount];
TextStyleRecord defaultTextStyle;

void resetTextStyles(int64_t defaultFace)
{
    for (FontSlot& s : fontSlots) {
        // Every field returns to its default (white, size 20, pattern 1, smoothing on); only face
        // differs, taking the given entry instead of 1.
        s = FontSlot{};
        s.face = defaultFace;
    }
    defaultTextStyle = TextStyleRecord{};
    drawFontSlot = 0;
}

FontSlot& currentFontSlot()
{
    // Any number outside 0..7, such as -1 or 8, reads slot 0 rather than indexing past the array.
    return drawFontSlot >= 0 && drawFontSlot < fontSlotCount ? fontSlots[drawFontSlot] : fontSlots[0];
}

void setupTextStyles()
{
    // The list is built first, since defaultFaceEntry picks the face from it.
    fontListBuild();
    resetTextStyles(defaultFaceEntry(fontList()));
}

void releaseTextStyles()
{
    glyphCacheClear();
    glyphRasterRelease();
    fontListRelease();
}
