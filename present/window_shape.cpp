// Window shapes from pictures.
#include "present/window_shape.h"

#include "engine/pixel_buffer.h"
#include "platform/window.h"
#include "present/window_record.h"

int buildWindowShape(const PixelBuffer& picture, std::vector<HostRect>& rectangles)
{
    rectangles.clear();
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint32_t* row = picture.row(y);
        int32_t x = 0;
        while (x < picture.width) {
            // Only the low 24 colour bits decide, so a pixel whose colour is 0 lies outside the
            // shape whatever its alpha.
            while (x < picture.width && (row[x] & 0x00FFFFFFu) == 0)
                ++x;
            if (x == picture.width)
                break;
            int32_t start = x;
            while (x < picture.width && (row[x] & 0x00FFFFFFu) != 0)
                ++x;
            // The test counts the rectangle about to be added, so at most 1,999 are kept. On the
            // 2,000th the build fails and leaves the list partial.
            if (int(rectangles.size()) + 1 >= shapeRectangleLimit)
                return -1;
            rectangles.push_back({start, y, x - start, 1});
        }
    }
    return 0;
}

int shapeMainWindow(const PixelBuffer* picture)
{
    if (!picture || !picture->bytes || windowExists[0] != 1)
        return -1;
    std::vector<HostRect> rectangles;
    if (buildWindowShape(*picture, rectangles) != 0)
        return -1;
    // A negative host result becomes -1, and anything else becomes 0.
    return hostWindowSetShape(windowRecords[0].window, rectangles) < 0 ? -1 : 0;
}
