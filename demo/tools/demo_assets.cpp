// Writes the demo title's pictures as PNG files: backgrounds, characters with alpha,
// light and shade layers for the blend modes, and the grey masks of the wipes. Every
// picture is drawn here from arithmetic alone, so the demo carries no outside assets
// and the files are the same on every build.
//
//   demo_assets OUTDIR [SOUNDDIR [MEDIADIR]]   writes OUTDIR/*.png (OUTDIR must exist),
//   the sounds into SOUNDDIR, and into MEDIADIR the frames and sound that mvtool
//   turns into the cinema's movie and the butterfly's frame pack
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "demo/tools/canvas.h"
#include "present/png_writer.h"
#include "sound_synth.h"

namespace {
constexpr int screenW = 640;
constexpr int screenH = 480;

// A 5 x 7 block font for the logo: one string per row, '#' = set.
struct Glyph {
    char letter;
    const char* rows[7];
};
constexpr Glyph logoFont[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
};

const Glyph* findGlyph(char c)
{
    for (const Glyph& g : logoFont)
        if (g.letter == c)
            return &g;
    return nullptr;
}

// Draws text in round dots of the given cell size, centred on cx.
void drawLogoText(PixelBuffer& pic, const char* text, int cx, int top, int cell, Colour c)
{
    int count = int(std::char_traits<char>::length(text));
    int left = cx - (count * 6 - 1) * cell / 2;
    for (int i = 0; i < count; ++i) {
        const Glyph* g = findGlyph(text[i]);
        for (int row = 0; g && row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g->rows[row][col] == '#')
                    fillDisc(pic, left + (i * 6 + col) * cell + cell / 2.0, top + row * cell + cell / 2.0,
                             cell * 0.48, c);
    }
}

bool allocate(PixelBuffer& pic, int w, int h) { return pixelBufferAllocate(pic, w, h) == 0; }

// Deep night-blue gradient with a field of stars and the logo.
void drawTitle(PixelBuffer& pic)
{
    fillVertical(pic, {8, 10, 40}, {60, 30, 90});
    uint32_t seed = 12345;
    for (int i = 0; i < 160; ++i) {
        seed = seed * 1103515245u + 12345u;
        int x = int(seed >> 8) % screenW;
        seed = seed * 1103515245u + 12345u;
        int y = int(seed >> 8) % (screenH * 2 / 3);
        fillDisc(pic, x, y, 0.6 + (i % 3) * 0.4, {255, 255, 230});
    }
    drawLogoText(pic, "MOVANE", screenW / 2, 130, 14, {250, 220, 120});
    drawLogoText(pic, "DEMO", screenW / 2, 250, 8, {200, 200, 255});
}

// Day sky over green hills, with a sun.
void drawMeadow(PixelBuffer& pic)
{
    fillVertical(pic, {70, 140, 230}, {190, 225, 250});
    fillDisc(pic, 500, 90, 40, {255, 240, 180});
    for (int x = 0; x < screenW; ++x) {
        int far = int(300 + 25 * std::sin(x / 70.0));
        int near = int(360 + 30 * std::sin(x / 45.0 + 1.0));
        for (int y = far; y < screenH; ++y)
            putPixel(pic, x, y, y < near ? Colour{90, 160, 90} : mix({60, 140, 50}, {30, 90, 30}, double(y - near) / 120));
    }
}

// A warm room: wall, floor, a window and a lamp.
void drawRoom(PixelBuffer& pic)
{
    fillVertical(pic, {200, 170, 130}, {170, 130, 100});
    fillRect(pic, 0, 340, screenW, screenH - 340, {110, 70, 45});
    for (int x = 0; x < screenW; x += 64)
        fillRect(pic, x, 340, 2, screenH - 340, {80, 50, 30});
    fillRect(pic, 380, 80, 180, 150, {240, 230, 210});
    fillRect(pic, 390, 90, 160, 130, {140, 190, 240});
    fillRect(pic, 468, 90, 4, 130, {240, 230, 210});
    fillRect(pic, 390, 153, 160, 4, {240, 230, 210});
    fillRect(pic, 110, 180, 8, 160, {60, 50, 40});
    fillEllipse(pic, 114, 170, 40, 22, {250, 220, 150});
}

// A city at night: dark sky, buildings with lit windows.
void drawCity(PixelBuffer& pic)
{
    fillVertical(pic, {10, 15, 35}, {40, 40, 80});
    fillDisc(pic, 120, 80, 28, {240, 240, 220});
    uint32_t seed = 777;
    for (int x = 0; x < screenW;) {
        seed = seed * 1103515245u + 12345u;
        int w = 50 + int(seed >> 16) % 60;
        int h = 140 + int(seed >> 8) % 200;
        fillRect(pic, x, screenH - h, w - 4, h, {25, 25, 45});
        for (int wy = screenH - h + 12; wy < screenH - 10; wy += 18)
            for (int wx = x + 8; wx < x + w - 14; wx += 14) {
                seed = seed * 1103515245u + 12345u;
                if ((seed >> 20) % 3 == 0)
                    fillRect(pic, wx, wy, 6, 9, {250, 210, 120});
            }
        x += w;
    }
}

// A standing figure on a transparent picture: head, hair, body, arms.
void drawCharacter(PixelBuffer& pic, Colour clothes, Colour hair)
{
    const Colour skin{245, 210, 180};
    double cx = pic.width / 2.0;
    fillEllipse(pic, cx, 250, 52, 130, clothes);
    fillEllipse(pic, cx - 56, 210, 14, 70, clothes);
    fillEllipse(pic, cx + 56, 210, 14, 70, clothes);
    fillDisc(pic, cx, 75, 48, hair);
    fillEllipse(pic, cx, 88, 40, 44, skin);
    fillDisc(pic, cx - 14, 88, 5, {40, 40, 60});
    fillDisc(pic, cx + 14, 88, 5, {40, 40, 60});
    fillEllipse(pic, cx, 112, 10, 3, {200, 90, 90});
}

// A round light on black: drawn with the add and screen modes it brightens only
// where it is bright.
void drawLight(PixelBuffer& pic, Colour tint)
{
    double c = pic.width / 2.0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            double t = std::hypot(x + 0.5 - c, y + 0.5 - c) / c;
            double k = std::pow(std::max(0.0, 1.0 - t), 2.0);
            putPixel(pic, x, y, {int(tint.r * k), int(tint.g * k), int(tint.b * k)});
        }
}

// A round golden emblem with a four-pointed star, on transparent ground; the memory
// scene turns it.
void drawEmblem(PixelBuffer& pic)
{
    double c = pic.width / 2.0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            double dx = x + 0.5 - c, dy = y + 0.5 - c, r = std::hypot(dx, dy) / c;
            bool star = std::fabs(dx) * std::fabs(dy) < 18.0 && r < 0.85;
            if (r > 1.0)
                continue;
            Colour gold = mix({250, 210, 90}, {150, 100, 30}, r);
            coverPixel(pic, x, y, star ? Colour{255, 250, 230} : (r > 0.8 ? Colour{110, 70, 20} : gold), 1.0);
        }
}

// White in the middle, darker towards the corners: drawn with the multiply mode it
// darkens the edges of the screen.
void drawVignette(PixelBuffer& pic)
{
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            double nx = (x - pic.width / 2.0) / (pic.width / 2.0), ny = (y - pic.height / 2.0) / (pic.height / 2.0);
            int v = int(std::lround(255 * std::clamp(1.25 - 0.55 * (nx * nx + ny * ny), 0.0, 1.0)));
            putPixel(pic, x, y, {v, v, v});
        }
}

// Wipe masks: grey pictures whose level sets the order in which pixels appear as
// the mask level rises (bright first).
void drawMaskLeftToRight(PixelBuffer& pic)
{
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            int v = 255 - x * 255 / (pic.width - 1);
            putPixel(pic, x, y, {v, v, v});
        }
}

void drawMaskIris(PixelBuffer& pic)
{
    double maxDistance = std::hypot(pic.width / 2.0, pic.height / 2.0);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            double d = std::hypot(x + 0.5 - pic.width / 2.0, y + 0.5 - pic.height / 2.0);
            int v = 255 - int(d * 255 / maxDistance);
            putPixel(pic, x, y, {v, v, v});
        }
}

// The title menu's items: a translucent panel with an icon (a play triangle, or two
// small windows), and the frame that marks the selected item.
void drawItemPanel(PixelBuffer& pic)
{
    fillRect(pic, 0, 0, pic.width, pic.height, {30, 30, 80, 200});
    fillRect(pic, 0, 0, pic.width, 2, {200, 200, 255, 255});
    fillRect(pic, 0, pic.height - 2, pic.width, 2, {200, 200, 255, 255});
}

void drawItemPlay(PixelBuffer& pic)
{
    drawItemPanel(pic);
    for (int y = 10; y < pic.height - 10; ++y) {
        int half = std::min(y - 10, pic.height - 11 - y);
        fillRect(pic, 90, y, half * 2 + 1, 1, {250, 220, 120, 255});
    }
}

void drawItemWindow(PixelBuffer& pic)
{
    drawItemPanel(pic);
    fillRect(pic, 74, 10, 34, 22, {200, 200, 255, 255});
    fillRect(pic, 77, 15, 28, 14, {30, 30, 80, 255});
    fillRect(pic, 94, 18, 34, 22, {250, 220, 120, 255});
    fillRect(pic, 97, 23, 28, 14, {30, 30, 80, 255});
}

void drawItemSelect(PixelBuffer& pic)
{
    const Colour edge{250, 220, 120, 255};
    fillRect(pic, 0, 0, pic.width, 3, edge);
    fillRect(pic, 0, pic.height - 3, pic.width, 3, edge);
    fillRect(pic, 0, 0, 3, pic.height, edge);
    fillRect(pic, pic.width - 3, 0, 3, pic.height, edge);
}

// The room conversation's message window: a translucent panel with a light rim and a
// darker band at the top where the name plate sits.
void drawMessageFrame(PixelBuffer& pic)
{
    fillRect(pic, 0, 0, pic.width, pic.height, {20, 24, 48, 190});
    fillRect(pic, 0, 0, pic.width, 36, {40, 44, 90, 210});
    const Colour rim{200, 200, 255, 255};
    fillRect(pic, 0, 0, pic.width, 2, rim);
    fillRect(pic, 0, pic.height - 2, pic.width, 2, rim);
    fillRect(pic, 0, 0, 2, pic.height, rim);
    fillRect(pic, pic.width - 2, 0, 2, pic.height, rim);
}

struct PictureSpec {
    const char* name;
    int width, height;
    bool alpha;
    void (*draw)(PixelBuffer&);
};
constexpr PictureSpec pictures[] = {
    {"title.png", screenW, screenH, false, drawTitle},
    {"meadow.png", screenW, screenH, false, drawMeadow},
    {"room.png", screenW, screenH, false, drawRoom},
    {"city.png", screenW, screenH, false, drawCity},
    {"black.png", screenW, screenH, false, [](PixelBuffer& p) { fillVertical(p, {0, 0, 0}, {0, 0, 0}); }},
    {"chara_a.png", 180, 380, true, [](PixelBuffer& p) { drawCharacter(p, {200, 70, 90}, {90, 50, 30}); }},
    {"chara_b.png", 180, 380, true, [](PixelBuffer& p) { drawCharacter(p, {60, 110, 200}, {30, 30, 40}); }},
    {"light_warm.png", 256, 256, false, [](PixelBuffer& p) { drawLight(p, {255, 200, 120}); }},
    {"light_cool.png", 256, 256, false, [](PixelBuffer& p) { drawLight(p, {120, 180, 255}); }},
    {"vignette.png", screenW, screenH, false, drawVignette},
    {"emblem.png", 64, 64, true, drawEmblem},
    {"mask_wipe.png", screenW, screenH, false, drawMaskLeftToRight},
    {"mask_iris.png", screenW, screenH, false, drawMaskIris},
    {"item_play.png", 200, 44, true, drawItemPlay},
    {"item_window.png", 200, 44, true, drawItemWindow},
    {"item_select.png", 208, 52, true, drawItemSelect},
    {"message_frame.png", 600, 120, true, drawMessageFrame},
};
// ---- the cinema's film and the butterfly (made into a movie and a frame pack) ----

constexpr int filmW = 320, filmH = 240, filmFrames = 90;

// Frame f of the film: a dusk sky, a sun that sets, and a lighthouse beam that turns.
void drawFilmFrame(PixelBuffer& pic, int f)
{
    double t = double(f) / filmFrames;
    fillVertical(pic, mix({40, 60, 140}, {230, 120, 60}, t), mix({250, 180, 100}, {60, 20, 50}, t));
    fillDisc(pic, 230, 60 + 140 * t, 28, {255, 220, 120, 255});
    fillRect(pic, 0, 190, filmW, 50, {20, 30, 50, 255});
    fillRect(pic, 60, 120, 16, 70, {230, 230, 220, 255});
    double angle = f * 0.12;
    for (int i = 0; i < 60; ++i)
        fillDisc(pic, 68 + std::cos(angle) * i * 3, 124 + std::sin(angle) * i, 2 + i / 20.0, {255, 250, 200, 255});
}

// Wing position f of 4: two pairs of wings that close and open, alpha around them.
void drawButterfly(PixelBuffer& pic, int f)
{
    const double open[4] = {1.0, 0.6, 0.25, 0.6};
    double w = 26 * open[f];
    fillEllipse(pic, 32 - w / 2 - 2, 18, w / 2 + 1, 14, {240, 150, 40, 255});
    fillEllipse(pic, 32 + w / 2 + 2, 18, w / 2 + 1, 14, {240, 150, 40, 255});
    fillEllipse(pic, 32 - w / 2, 34, w / 3 + 1, 9, {200, 90, 30, 255});
    fillEllipse(pic, 32 + w / 2, 34, w / 3 + 1, 9, {200, 90, 30, 255});
    fillEllipse(pic, 32, 26, 3, 16, {40, 30, 30, 255});
}

// Two seconds of a soft chord, 16-bit PCM at 48 kHz, as a WAVE file.
std::vector<uint8_t> filmSound()
{
    const uint32_t rate = 48000, frames = rate * filmFrames / 30;
    std::vector<uint8_t> b;
    auto le32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto le16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    le32(36 + frames * 2);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    le32(16);
    le16(1);
    le16(1);
    le32(rate);
    le32(rate * 2);
    le16(2);
    le16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    le32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        double t = double(i) / rate, envelope = std::min(1.0, std::min(t * 4, (double(frames) / rate - t) * 4));
        double v = std::sin(2 * M_PI * 220 * t) + 0.6 * std::sin(2 * M_PI * 277.2 * t) + 0.5 * std::sin(2 * M_PI * 329.6 * t);
        le16(uint16_t(int16_t(std::lround(5000 * envelope * v))));
    }
    return b;
}

// Draws count pictures of one size and writes them as folder/NAME-N.png, N with at
// least digits digits.
int writeNumberedPictures(const std::string& folder, const char* name, int digits, int count, int w, int h,
                          void (*draw)(PixelBuffer&, int), bool alpha)
{
    for (int f = 0; f < count; ++f) {
        PixelBuffer pic;
        if (!allocate(pic, w, h))
            return 1;
        draw(pic, f);
        char number[16];
        std::snprintf(number, sizeof number, "%0*d", digits, f);
        int status = writePngFile(folder + "/" + name + "-" + number + ".png", pic, alpha);
        pixelBufferFree(pic);
        if (status != 0)
            return 1;
    }
    return 0;
}

int writeMedia(const std::string& folder)
{
    if (writeNumberedPictures(folder, "film", 3, filmFrames, filmW, filmH, drawFilmFrame, false) != 0 ||
        writeNumberedPictures(folder, "butterfly", 1, 4, 64, 52, drawButterfly, true) != 0)
        return 1;
    std::vector<uint8_t> sound = filmSound();
    FILE* out = std::fopen((folder + "/film.wav").c_str(), "wb");
    bool written = out && std::fwrite(sound.data(), 1, sound.size(), out) == sound.size();
    if (out)
        written = std::fclose(out) == 0 && written;
    return written ? 0 : 1;
}
}  // namespace

// The demo's music, click (PCM and IMA ADPCM) and voice line.
int writeSounds(const std::string& folder)
{
    const struct {
        const char* name;
        std::vector<uint8_t> (*make)();
    } sounds[] = {
        {"theme.ogg", demoThemeOgg},
        {"click.wav", demoClickWave},
        {"click_adpcm.wav", demoClickAdpcm},
        {"voice.ogg", demoVoiceOgg},
    };
    for (const auto& s : sounds) {
        std::vector<uint8_t> bytes = s.make();
        std::string path = folder + "/" + s.name;
        FILE* f = bytes.empty() ? nullptr : std::fopen(path.c_str(), "wb");
        bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f)
            written = std::fclose(f) == 0 && written;
        if (!written) {
            std::fprintf(stderr, "demo_assets: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: demo_assets PICTURE_DIR [SOUND_DIR [MEDIA_DIR]]\n");
        return 2;
    }
    if (argc >= 3 && writeSounds(argv[2]) != 0)
        return 1;
    if (argc == 4 && writeMedia(argv[3]) != 0) {
        std::fprintf(stderr, "demo_assets: cannot write the film and butterfly frames into %s\n", argv[3]);
        return 1;
    }
    for (const PictureSpec& spec : pictures) {
        PixelBuffer pic;
        if (!allocate(pic, spec.width, spec.height))
            return 1;
        spec.draw(pic);
        std::string path = std::string(argv[1]) + "/" + spec.name;
        int status = writePngFile(path, pic, spec.alpha);
        pixelBufferFree(pic);
        if (status != 0) {
            std::fprintf(stderr, "demo_assets: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
