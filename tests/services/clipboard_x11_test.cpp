// The clipboard on a real X server: text put there by the engine is read by another
// program (xclip), and text another program put there is read by the engine, with
// Japanese text both ways. Exits 77 (skipped) without xclip or a display.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clipboard.h"
#include "platform/process.h"

namespace {

bool haveXclip()
{
    std::string out;
    return processCapture("xclip", {"-version"}, out) == 0 || std::system("command -v xclip >/dev/null 2>&1") == 0;
}

TEST(ClipboardX11, RoundTripsJapaneseTextThroughAnotherProgram)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* w = SDL_CreateWindow("clipboard", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(w, nullptr);
    clipboardUseDriver(&clipboardSdlDriver);

    // UTF-8 whatever the compiler's execution character set.
    const std::string ours = reinterpret_cast<const char*>(u8"エンジンから、こんにちは");
    ASSERT_EQ(clipboardSetText(ours), 0);
    // SDL serves the selection from this process's event loop: xclip reads it in the
    // background while this thread pumps.
    char folder[] = "/tmp/movane-clip-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string done = std::string(folder) + "/out.txt";
    ASSERT_EQ(processStart("sh", {"-c", "xclip -selection clipboard -o > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"", done}, false), 0);
    std::string read;
    for (int i = 0; i < 500; ++i) {
        SDL_PumpEvents();
        SDL_Delay(10);
        if (std::FILE* f = std::fopen(done.c_str(), "rb")) {
            char buf[256];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                read.append(buf, n);
            std::fclose(f);
            break;
        }
    }
    EXPECT_EQ(read, ours);

    const std::string theirs = reinterpret_cast<const char*>(u8"外から来た文字");
    ASSERT_EQ(processStart("sh", {"-c", "printf '%s' '" + theirs + "' | xclip -selection clipboard -i"}, true), 0);
    std::string got;
    for (int i = 0; i < 50 && got != theirs; ++i) {
        SDL_PumpEvents();
        SDL_Delay(20);
        clipboardGetText(got);
    }
    EXPECT_EQ(got, theirs);
    SDL_DestroyWindow(w);
    SDL_Quit();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") || !haveXclip()) {
        std::puts("no display or no xclip: skipped");
        return 77;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
