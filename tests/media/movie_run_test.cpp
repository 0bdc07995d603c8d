// Whole titles that play movies into layers and show frame packs, headless on the
// virtual clock. The movies are made here by the toolkit's encoder: 30 pictures whose
// quadrants encode the picture's index, and a one-second 1 kHz tone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/bytes.h"
#include "media_fixtures.h"
#include "tools/frame_pack_writer.h"

namespace {
namespace fs = std::filesystem;
using namespace mediatest;

std::vector<uint8_t> readBytes(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void writeBytes(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 24-bit BMP of one grey, for the layers the movies draw into.
std::vector<uint8_t> greyBmp(int w, int h)
{
    std::vector<uint8_t> b;
    uint32_t row = uint32_t(w * 3 + 3) & ~3u;
    b.insert(b.end(), {'B', 'M'});
    appendLe32(b, 54 + row * uint32_t(h));
    appendLe32(b, 0);
    appendLe32(b, 54);
    appendLe32(b, 40);
    appendLe32(b, uint32_t(w));
    appendLe32(b, uint32_t(h));
    appendLe16(b, 1);
    appendLe16(b, 24);
    for (int i = 0; i < 6; ++i)
        appendLe32(b, 0);
    b.resize(b.size() + row * uint32_t(h), 0x55);
    return b;
}

struct TitleRun {
    int status = -1;
    std::string stderrText;
    std::vector<std::vector<long>> rows;  // log lines "tag n n n" as numbers, tag dropped
    std::vector<std::string> tags;
    std::vector<int16_t> out;
};

struct MovieTitle {
    fs::path dir;
    explicit MovieTitle(const std::string& name)
    {
        dir = fs::temp_directory_path() / ("movane-movie-" + name + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "src" / "scripts");
        fs::create_directories(dir / "run");
        chmod((dir / "run").c_str(), 0700);
        std::ofstream(dir / "src" / "title.cfg")
            << "title = \"movie\"\nwidth = 128\nheight = 48\nsound = yes\ndata = graphics, anim\n";
        writeBytes(dir / "src" / "graphics" / "grey.bmp", greyBmp(64, 48));
        fs::create_directories(dir / "src" / "anim");
    }
    ~MovieTitle() { if (!std::getenv("MOVANE_KEEP_TITLE")) fs::remove_all(dir); }
    void data(const std::string& path, const std::vector<uint8_t>& bytes) { writeBytes(dir / "src" / path, bytes); }
    void script(const std::string& body)
    {
        std::ofstream(dir / "src" / "scripts" / "main.mvs")
            << "int v\nint p\nint s\nint t\nSYSTEM_START:\n" << body << "    loop\n        wait frames = 1000\n    end\n";
    }
    // Loose files beside the built title (movies are read as loose files).
    TitleRun run(int frames, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& loose)
    {
        TitleRun r;
        std::string build = std::string("'") + MVTOOL_BINARY + "' build '" + (dir / "src").string() + "' '" +
                            (dir / "title").string() + "' > '" + (dir / "build.txt").string() + "' 2>&1";
        if (std::system(build.c_str()) != 0) {
            auto b = readBytes(dir / "build.txt");
            ADD_FAILURE() << "mvtool: " << std::string(b.begin(), b.end());
            return r;
        }
        for (const auto& [name, bytes] : loose)
            writeBytes(dir / "title" / name, bytes);
        std::string command = "cd '" + dir.string() + "' && XDG_RUNTIME_DIR='" + (dir / "run").string() + "' '" +
                              MOVANE_BINARY + "' --headless --fixed-clock --frames " + std::to_string(frames) +
                              " --audio-out out.wav title 2> stderr.txt";
        int status = std::system(command.c_str());
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        auto err = readBytes(dir / "stderr.txt");
        r.stderrText.assign(err.begin(), err.end());
        std::ifstream log(dir / "title" / "debuglog.txt");
        for (std::string line; std::getline(log, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("//", 0) == 0 || line.empty())
                continue;
            std::istringstream words(line);
            std::string tag;
            words >> tag;
            std::vector<long> numbers;
            for (long n; words >> n;)
                numbers.push_back(n);
            r.tags.push_back(tag);
            r.rows.push_back(numbers);
        }
        auto wav = readBytes(dir / "out.wav");
        if (wav.size() >= 44) {
            r.out.resize((wav.size() - 44) / 2);
            std::memcpy(r.out.data(), wav.data() + 44, r.out.size() * 2);
        }
        return r;
    }
};

// The picture index whose top-left colour is nearest to rgb.
int pictureOf(long rgb)
{
    int best = -1;
    long bestDistance = 1 << 30;
    for (int f = 0; f < 30; ++f) {
        uint32_t c = quadrantColour(f, 0) & 0xFFFFFF;
        long d = 0;
        for (int s = 0; s < 24; s += 8)
            d += std::labs(long((c >> s) & 0xFF) - long((rgb >> s) & 0xFF));
        if (d < bestDistance)
            bestDistance = d, best = f;
    }
    return bestDistance <= 12 ? best : -1;
}

// Plays the 30-picture movie from the title's first frame (after prefix, which may set
// the frame rate) and checks every frame: before one second the picture and sound
// position belong to the frame's time; from one second on the movie has ended, the
// last picture stays and the sound position reads 0. Counts the frames that showed
// each picture.
std::vector<int> playAndCheckClock(const std::string& prefix, int frames, TitleRun& r)
{
    MovieTitle t("clock");
    t.script(prefix + R"(    layer path = "M", file = "graphics\\grey", order = 1
    moviePlay layer = "M", file = "movie\\q.ogv"
    loop
        layerGet path = "M", pixel = 1, pointX = 8, pointY = 6, result = v
        movieGet playing = 1, result = p
        movieGet sample = 1, result = s
        t = $timer
        system command = 52, text1 = "f " + t + " " + v + " " + p + " " + s
        wait frames = 1
    end
)");
    r = t.run(frames, {{"movie/q.ogv", quadrantMovie(64, 48)}});
    std::vector<int> framesPerPicture(30, 0);
    EXPECT_EQ(r.status, 0) << r.stderrText;
    long lastSample = -1;
    int lastShown = -1;
    for (const auto& row : r.rows) {
        EXPECT_EQ(row.size(), 4u);
        if (row.size() != 4)
            break;
        long ms = row[0];
        int shown = pictureOf(row[1]);
        if (ms < 1000) {
            EXPECT_EQ(shown, int(ms * 30 / 1000)) << "at " << ms << " ms";
            EXPECT_EQ(row[2], 1) << "at " << ms << " ms";
            EXPECT_GE(row[3], lastSample);
            EXPECT_NEAR(double(row[3]), double(ms) * 48.0, 2500.0) << "sound position at " << ms << " ms";
            lastSample = row[3];
            lastShown = shown;
            if (shown >= 0)
                ++framesPerPicture[size_t(shown)];
        } else {
            EXPECT_EQ(shown, lastShown) << "the last picture shown stays, at " << ms << " ms";
            EXPECT_EQ(row[2], 0) << "ended at " << ms << " ms";
            EXPECT_EQ(row[3], 0) << "no sound position after the end";
        }
    }
    return framesPerPicture;
}

// At 60 frames a second each picture shows on two frames (three or one where the
// millisecond clock's truncation lands); the tone lasts one second in the mixed
// output, from the first frame, then silence.
TEST(MovieRun, SixtyFramesShowEachPictureTwice)
{
    TitleRun r;
    std::vector<int> counts = playAndCheckClock("", 75, r);
    ASSERT_GE(r.rows.size(), 70u) << r.stderrText;
    for (int f = 0; f < 30; ++f)
        EXPECT_TRUE(counts[size_t(f)] >= 1 && counts[size_t(f)] <= 3) << "picture " << f;
    size_t first = r.out.size(), last = 0;
    for (size_t i = 0; i < r.out.size(); ++i)
        if (std::abs(r.out[i]) > 200) {
            first = std::min(first, i / 2);
            last = i / 2;
        }
    ASSERT_LT(first, r.out.size());
    EXPECT_LT(first, 800u);
    EXPECT_NEAR(double(last - first), 48000.0, 600.0);
}

// At 20 frames a second pictures are skipped, none shows twice, and the movie still
// ends at one second.
TEST(MovieRun, TwentyFramesSkipPictures)
{
    TitleRun r;
    std::vector<int> counts = playAndCheckClock("    frameRate fps = 20\n", 26, r);
    ASSERT_GE(r.rows.size(), 24u) << r.stderrText;
    int skipped = 0;
    for (int f = 0; f < 30; ++f) {
        EXPECT_LE(counts[size_t(f)], 1) << "picture " << f;
        skipped += counts[size_t(f)] == 0;
    }
    EXPECT_GE(skipped, 9);
}

// Stopping when idle and twice, playing while playing (the new movie starts over),
// and deleting the target while playing (the movie plays on without pictures).
TEST(MovieRun, StopsRestartsAndLosesItsTarget)
{
    MovieTitle t("cases");
    t.script(R"(    movieStop
    movieStop
    layer path = "M", file = "graphics\\grey", order = 1
    moviePlay layer = "M", file = "q.ogv", width = 320
    movieGet playing = 1, result = p
    movieGet value3 = 1, result = v
    system command = 52, text1 = "started " + p + " " + v
    wait frames = 20
    moviePlay layer = "M", file = "q.ogv"
    layerGet path = "M", pixel = 1, pointX = 8, pointY = 6, result = v
    system command = 52, text1 = "restarted " + v
    wait frames = 2
    layerDelete path = "M"
    wait frames = 10
    movieGet playing = 1, result = p
    system command = 52, text1 = "deleted " + p
    moviePlay layer = "M", file = "q.ogv"
    system command = 52, text1 = "unreached"
)");
    TitleRun r = t.run(60, {{"q.ogv", quadrantMovie(64, 48, 420, 0, 0, true, 30)}});
    ASSERT_GE(r.tags.size(), 3u) << r.stderrText;
    EXPECT_EQ(r.tags[0], "started");
    EXPECT_EQ(r.rows[0], (std::vector<long>{1, 48}));  // no height given with a file: the screen's
    EXPECT_EQ(r.tags[1], "restarted");
    EXPECT_EQ(pictureOf(r.rows[1][0]), 0);
    EXPECT_EQ(r.tags[2], "deleted");
    EXPECT_EQ(r.rows[2], (std::vector<long>{1}));
    // The missing layer is reported (fatal) and the run ends there.
    EXPECT_EQ(r.tags.size(), 3u);
    EXPECT_NE(r.stderrText.find("101250"), std::string::npos) << r.stderrText;
}

// A movie whose picture is wider than 8192 is refused as a failed allocation, and
// nothing plays; a movie without pictures plays nothing and ends at the next frame.
TEST(MovieRun, RefusedAndEmptyMovies)
{
    MovieTitle t("refused");
    t.script(R"(    layer path = "M", file = "graphics\\grey", order = 1
    moviePlay layer = "M", file = "wide.ogv"
    movieGet playing = 1, result = p
    system command = 52, text1 = "wide " + p
    moviePlay layer = "M", file = "sound.ogv"
    movieGet playing = 1, result = p
    system command = 52, text1 = "soundOnly " + p
    wait frames = 1
    movieGet playing = 1, result = p
    system command = 52, text1 = "next " + p
    moviePlay layer = "M", file = "missing.ogv"
    movieGet playing = 1, result = p
    system command = 52, text1 = "missing " + p
)");
    std::vector<uint8_t> wide = withTheoraHeader(quadrantMovie(64, 48, 420, 0, 0, false, 3), 575, 9000);
    std::vector<uint8_t> soundOnly = withTheoraHeader(quadrantMovie(64, 48), 4, 0);
    TitleRun r = t.run(5, {{"wide.ogv", wide}, {"sound.ogv", soundOnly}});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    // The box text as stderr carries it (UTF-8; engine literals are CP932).
    const char* refused = reinterpret_cast<const char*>(u8"メモリ確保失敗. OGV_SX = 9000, OGV_SY = 48");
    EXPECT_NE(r.stderrText.find(refused), std::string::npos) << r.stderrText;
    ASSERT_EQ(r.tags, (std::vector<std::string>{"wide", "soundOnly", "next", "missing"}));
    EXPECT_EQ(r.rows[0], (std::vector<long>{0}));
    EXPECT_EQ(r.rows[1], (std::vector<long>{1}));
    EXPECT_EQ(r.rows[2], (std::vector<long>{0}));
    EXPECT_EQ(r.rows[3], (std::vector<long>{0}));
}

std::vector<uint8_t> pack(int frames, bool alpha, int w, int h)
{
    std::vector<FramePackPicture> pictures;
    for (int i = 0; i < frames; ++i) {
        FramePackPicture p;
        p.width = w;
        p.height = h;
        p.pixels.assign(size_t(w) * size_t(h), (alpha ? 0x80000000u : 0xFF000000u) | uint32_t(20 + 40 * i) << 16 | 0x3070);
        pictures.push_back(p);
    }
    FramePackWriteOptions o;
    o.alpha = alpha;
    o.valueA = 11;
    o.valueB = 22;
    o.valueC = -33;
    std::vector<uint8_t> out;
    std::string error;
    writeFramePack(pictures, o, out, error);
    return out;
}

// Frames clamp, the values read back, a second pack replaces the first, freeing
// leaves the picture, and a layer without a pack reads 0.
TEST(MovieRun, FramePacksShowAndReadBack)
{
    MovieTitle t("pack");
    t.data("anim/four.fpk", pack(4, false, 24, 16));
    t.data("anim/wing.fpk", pack(2, true, 20, 10));
    t.script(R"(    layer path = "B", file = "graphics\\grey", order = 1
    framePackGet layer = "B", result = v, frameCount = 1
    system command = 52, text1 = "none " + v
    framePack layer = "B", file = "anim\\four.fpk", frame = -5
    layerGet path = "B", pixel = 1, pointX = 3, pointY = 3, result = v
    layerGet path = "B", width = 1, result = p
    system command = 52, text1 = "first " + v + " " + p
    framePack layer = "B", frame = 7
    layerGet path = "B", pixel = 1, pointX = 3, pointY = 3, result = v
    system command = 52, text1 = "last " + v
    framePackGet layer = "B", result = v, frameCount = 1
    framePackGet layer = "B", result = p, valueA = 1
    framePackGet layer = "B", result = s, valueC = 1
    system command = 52, text1 = "values " + v + " " + p + " " + s
    framePack layer = "B", file = "anim\\wing.fpk", frame = 0
    framePackGet layer = "B", result = v, frameCount = 1
    layerGet path = "B", width = 1, result = p
    system command = 52, text1 = "second " + v + " " + p
    framePackFree layer = "B"
    framePackFree layer = "B"
    framePackGet layer = "B", result = v, frameCount = 1
    framePackGet layer = "Nobody", result = p, valueB = 1
    system command = 52, text1 = "freed " + v + " " + p
)");
    TitleRun r = t.run(3, {});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    ASSERT_EQ(r.tags.size(), 6u) << r.stderrText;
    EXPECT_EQ(r.rows[0], (std::vector<long>{0}));
    EXPECT_NEAR(double((r.rows[1][0] >> 16) & 0xFF), 20, 6);
    EXPECT_EQ(r.rows[1][1], 24);
    EXPECT_NEAR(double((r.rows[2][0] >> 16) & 0xFF), 140, 6);
    EXPECT_EQ(r.rows[3], (std::vector<long>{4, 11, -33}));
    EXPECT_EQ(r.rows[4], (std::vector<long>{2, 20}));
    EXPECT_EQ(r.rows[5], (std::vector<long>{0, 0}));
}

}  // namespace
