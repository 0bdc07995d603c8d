// Whole titles with sound, played headless on the virtual clock into --audio-out and
// compared with the signals they play (made here by the demo's synthesiser). Each
// title logs the virtual time of its commands, so the tests know the frame in which
// a sound started: it must start at that frame's first sample.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sound/sound_levels.h"
#include "sound_synth.h"

namespace {
namespace fs = std::filesystem;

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

struct TitleRun {
    int status = -1;
    std::string stderrText;
    std::vector<std::string> log;       // debug log lines after the banner
    std::map<std::string, long> value;  // "name value" log lines
    std::vector<int16_t> out;           // interleaved stereo of --audio-out
    std::vector<uint8_t> outBytes;
    int16_t left(size_t frame) const { return frame * 2 < out.size() ? out[frame * 2] : 0; }
    int16_t right(size_t frame) const { return frame * 2 + 1 < out.size() ? out[frame * 2 + 1] : 0; }
    size_t frames() const { return out.size() / 2; }
    // The first sample of the frame whose virtual time the title logged under name.
    size_t frameOf(const std::string& name) const { return size_t(value.at(name)) * 48; }
};

struct SoundTitle {
    fs::path dir;
    explicit SoundTitle(const std::string& name)
    {
        dir = fs::temp_directory_path() / ("movane-sound-" + name + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "src" / "scripts");
        fs::create_directories(dir / "run");
        chmod((dir / "run").c_str(), 0700);
        std::ofstream(dir / "src" / "title.cfg") << "title = \"sound\"\nwidth = 128\nheight = 48\nsound = yes\ndata = sound\n";
        fs::create_directories(dir / "src" / "sound");
    }
    ~SoundTitle() { fs::remove_all(dir); }
    void file(const std::string& name, const std::vector<uint8_t>& bytes) { writeBytes(dir / "src" / "sound" / name, bytes); }
    // The script; "LOG name" lines become a log of the name and the virtual time.
    void script(const std::string& body)
    {
        std::string text = "int v\nint t\nstr s\nSYSTEM_START:\n";
        std::istringstream in(body);
        for (std::string line; std::getline(in, line);) {
            size_t at = line.find("LOG ");
            if (at != std::string::npos) {
                std::string name = line.substr(at + 4);
                text += "    t = $timer\n    system command = 52, text1 = \"" + name + " \" + t\n";
            } else {
                text += line + "\n";
            }
        }
        text += "    loop\n        wait frames = 1000\n    end\n";
        std::ofstream(dir / "src" / "scripts" / "main.mvs") << text;
    }
    TitleRun run(int frames, const std::string& outName = "out.wav")
    {
        TitleRun r;
        std::string build = std::string("'") + MVTOOL_BINARY + "' build '" + (dir / "src").string() + "' '" +
                            (dir / "title").string() + "' > '" + (dir / "build.txt").string() + "' 2>&1";
        if (std::system(build.c_str()) != 0) {
            ADD_FAILURE() << "mvtool: " << std::string(readBytes(dir / "build.txt").begin(), readBytes(dir / "build.txt").end());
            return r;
        }
        fs::remove(dir / "title" / "debuglog.txt");
        std::string command = "cd '" + dir.string() + "' && XDG_RUNTIME_DIR='" + (dir / "run").string() + "' '" +
                              MOVANE_BINARY + "' --headless --fixed-clock --frames " + std::to_string(frames) +
                              " --audio-out '" + (dir / outName).string() + "' title 2> stderr.txt";
        int status = std::system(command.c_str());
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::vector<uint8_t> err = readBytes(dir / "stderr.txt");
        r.stderrText.assign(err.begin(), err.end());
        std::ifstream log(dir / "title" / "debuglog.txt");
        for (std::string line; std::getline(log, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("//", 0) == 0 || line.empty())
                continue;
            r.log.push_back(line);
            size_t space = line.rfind(' ');
            if (space != std::string::npos)
                r.value[line.substr(0, space)] = std::strtol(line.c_str() + space + 1, nullptr, 10);
        }
        r.outBytes = readBytes(dir / outName);
        if (r.outBytes.size() >= 44) {
            r.out.resize((r.outBytes.size() - 44) / 2);
            std::memcpy(r.out.data(), r.outBytes.data() + 44, r.out.size() * 2);
        }
        return r;
    }
};

bool silent(const TitleRun& r, size_t from, size_t to)
{
    for (size_t f = from; f < to; ++f)
        if (r.left(f) != 0 || r.right(f) != 0)
            return false;
    return true;
}

// A sine played in a frame comes out bit for bit from that frame's first sample, with
// silence before it; the file's header states its sizes; two runs give the same bytes;
// and the channel's properties read back.
TEST(SoundRun, PcmPlaysBitExactFromItsFrame)
{
    SoundTitle t("exact");
    std::vector<int32_t> sine = toPcm(sineWave(440.0, 48000, 48000, 0.6), 2, 16);
    t.file("sine.wav", pcmWave(2, 16, 48000, sine));
    t.script(R"(    wait frames = 3
    LOG play
    sound path = "bgm", file = "sound/sine", play = 1, plays = 1
    wait frames = 5
    soundInfo path = "bgm", format, result = v
    system command = 52, text1 = "format " + v
    soundInfo path = "bgm", length, result = v
    system command = 52, text1 = "length " + v
    soundInfo path = "bgm", channels, result = v
    system command = 52, text1 = "channels " + v
    soundInfo path = "bgm", bits, result = v
    system command = 52, text1 = "bits " + v
    soundInfo path = "bgm", rate, result = v
    system command = 52, text1 = "rate " + v
    soundInfo path = "bgm", decoding, result = v
    system command = 52, text1 = "decoding " + v
    soundInfo path = "bgm", playing, result = v
    system command = 52, text1 = "playing " + v
    soundInfo path = "bgm", position, result = v
    system command = 52, text1 = "position " + v
    soundInfo path = "bgm", level1, result = v
    system command = 52, text1 = "level1 " + v
    soundInfo path = "nothing", rate, result = v
    system command = 52, text1 = "missing " + v
    soundInfo path = "bgm", file, result = s
    system command = 52, text1 = "file " + s
    LOG info
    wait frames = 70
    soundInfo path = "bgm", playing, result = v
    system command = 52, text1 = "after " + v
    soundInfo path = "bgm", passes, result = v
    system command = 52, text1 = "passes " + v
)");
    TitleRun a = t.run(90);
    ASSERT_EQ(a.status, 0) << a.stderrText;
    size_t start = a.frameOf("play");
    ASSERT_GT(start, 0u);
    size_t onset = 0;
    while (onset < a.frames() && a.left(onset) == 0)
        ++onset;
    ASSERT_EQ(onset, start + 1) << "the sound starts at the first sample of its frame (the sine's first sample is 0)";
    EXPECT_TRUE(silent(a, 0, start));
    for (size_t f = 0; f < 48000; ++f) {
        ASSERT_EQ(a.left(start + f), sine[2 * f]) << "frame " << f;
        ASSERT_EQ(a.right(start + f), sine[2 * f + 1]) << "frame " << f;
    }
    EXPECT_TRUE(silent(a, start + 48000, a.frames()));
    EXPECT_EQ(a.value["format"], 2);
    EXPECT_EQ(a.value["length"], 1000);
    EXPECT_EQ(a.value["channels"], 2);
    EXPECT_EQ(a.value["bits"], 16);
    EXPECT_EQ(a.value["rate"], 48000);
    EXPECT_EQ(a.value["decoding"], 0);
    EXPECT_EQ(a.value["playing"], 1);
    EXPECT_EQ(a.value["missing"], 0);
    EXPECT_EQ(a.value["after"], 0);
    // The position the tracker saw one pass before the info (the frames in between).
    long ms = a.value["info"] - a.value["play"];
    EXPECT_GE(a.value["position"], ms - 20);
    EXPECT_LE(a.value["position"], ms);
    // The level at the cursor is |sample| there: at most the amplitude.
    EXPECT_GE(a.value["level1"], 0);
    EXPECT_LE(a.value["level1"], 19661);
    EXPECT_NE(std::find(a.log.begin(), a.log.end(), "file sound\\sine.wav"), a.log.end());
    // The header's sizes, and a second run byte for byte.
    ASSERT_GE(a.outBytes.size(), 44u);
    uint32_t riffSize = uint32_t(a.outBytes[4] | a.outBytes[5] << 8 | a.outBytes[6] << 16 | a.outBytes[7] << 24);
    EXPECT_EQ(riffSize + 8, a.outBytes.size());
    TitleRun b = t.run(90, "again.wav");
    EXPECT_EQ(a.outBytes, b.outBytes);
}
}  // namespace
