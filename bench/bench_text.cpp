// Text benchmarks: a 400-character Japanese page (20 lines of 20, size 24, smoothed,
// drawn over) drawn line by line into a 1280 x 720 picture, against FreeType loading and
// rendering the same characters as one-bit glyphs of 96 pixels (FT_Load_Char then
// FT_Render_Glyph, mono) in the same run. The ratio lines give ours / reference:
//   Page/cached (every cell from the glyph cache): goal 0.1;
//   Page/emptyCache (the cache emptied before each page): goal 1.5;
//   Page/outlined (edge mode 2, five copies a character, cached): goal 0.333.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "graphics/glyph_cache.h"
#include "graphics/text_draw.h"
#include "graphics/text_style.h"
#include "platform/font_list.h"
#include "platform/glyph_raster.h"
#include "platform/textconv.h"

namespace {

constexpr int W = 1280, H = 720;

// Twenty lines of twenty full-width characters (CP932 in the built program).
const char* const pageLines[20] = {
    "雨が止んだ。窓の外では、濡れた屋根が光っ", "ている。ユキは傘をたたんで、小さく息をつ", "いた。「行こうか」と言うと、彼女は黙って",
    "うなずいた。駅までの道は静かで、水たまり", "に街灯が映っていた。二人は並んで歩きなが", "ら、昨日のことを話さなかった。話せば、何",
    "かが変わってしまう気がしたからだ。角を曲", "がると、古い本屋の明かりが見えた。店の前", "で足を止めたユキは、ガラス越しに棚を眺め",
    "た。「ここ、まだやってたんだ」と彼女は言", "った。子供のころ、よく一緒に来た店だった", "。店主の老人は今も同じ椅子に座り、新聞を",
    "読んでいた。扉を開けると、鈴が鳴った。懐", "かしい紙の匂いがした。ユキは奥の棚へまっ", "すぐ歩いていき、一冊の絵本を手に取った。",
    "表紙の色はすっかり褪せていたが、描かれた", "猫の顔はあのころのままだった。「覚えてる", "？」と聞かれて、僕はうなずいた。忘れるは",
    "ずがなかった。その本を最初に読んでくれた", "のは、彼女の母親だったのだから。外はまた",
};

struct Picture {
    PixelBuffer b;
    Picture() { pixelBufferAllocate(b, W, H); }
    ~Picture() { pixelBufferFree(b); }
};

FontSlot pageSlot()
{
    static bool built = false;
    if (!built) {
        fontListBuild();
        built = true;
    }
    FontSlot s;
    s.face = defaultFaceEntry(fontList());
    s.size = 24;
    s.cellHeight = 24;
    s.smoothing = 1;
    s.drawOver = 1;
    s.textColour = 0xFFFFFF;
    s.secondColour = 0xC0D0FF;
    return s;
}

void drawPage(Picture& p, FontSlot& slot, int64_t edge)
{
    for (int line = 0; line < 20; ++line) {
        int64_t x = 0;
        bool drawn = false;
        drawTextRun(&p.b, slot, pageLines[line], 40, 40 + line * 30, edge, x, drawn);
    }
}

void BM_Page(benchmark::State& state)
{
    const bool emptyCache = state.range(0) == 1;
    const int64_t edge = state.range(1);
    FontSlot slot = pageSlot();
    Picture p;
    glyphCacheClear();
    drawPage(p, slot, edge);  // warms the cache and opens the faces
    for (auto _ : state) {
        if (emptyCache)
            glyphCacheClear();
        drawPage(p, slot, edge);
        benchmark::DoNotOptimize(p.b.bytes);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 400);
}
BENCHMARK(BM_Page)->Name("Page/cached")->Args({0, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Page)->Name("Page/emptyCache")->Args({1, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Page)->Name("Page/outlined")->Args({0, 2})->Unit(benchmark::kMicrosecond);

// The reference: the same 400 characters loaded and rendered by FreeType at 96 pixels.
void BM_FreeTypeLoop(benchmark::State& state)
{
    FontSlot slot = pageSlot();
    const FontListEntry* entry = fontListEntry(slot.face);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!entry || FT_Init_FreeType(&library) != 0 || FT_New_Face(library, entry->file.c_str(), entry->index, &face) != 0) {
        state.SkipWithError("no face");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, 96);
    std::vector<uint32_t> codePoints;
    for (const char* line : pageLines)
        for (size_t i = 0; line[i] && line[i + 1]; i += 2)
            codePoints.push_back(sjisCharCodePoint(uint16_t(uint8_t(line[i]) << 8 | uint8_t(line[i + 1]))));
    for (auto _ : state) {
        for (uint32_t cp : codePoints) {
            FT_Load_Char(face, cp, FT_LOAD_TARGET_MONO);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(codePoints.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeLoop)->Name("FreeType/loop96")->Unit(benchmark::kMicrosecond);

void printRatios(const BenchTimes& t)
{
    struct Row {
        const char* ours;
        double goal;
    } rows[] = {{"Page/cached/0/0", 0.1}, {"Page/emptyCache/1/0", 1.5}, {"Page/outlined/0/2", 1.0 / 3}};
    const double reference = t.cpuOf("FreeType/loop96");
    for (const Row& r : rows) {
        double ours = t.cpuOf(r.ours);
        if (ours <= 0 || reference <= 0) {
            std::printf("ratio: %s / FreeType/loop96: not measured\n", r.ours);
            continue;
        }
        double ratio = ours / reference;
        std::printf("ratio: %s / FreeType/loop96 = %.3f (goal <= %.3f) %s\n", r.ours, ratio, r.goal,
                    ratio <= r.goal ? "met" : "NOT MET");
    }
}

}  // namespace

int main(int argc, char** argv) { return runBenchmarksWithRatios(argc, argv, printRatios); }
