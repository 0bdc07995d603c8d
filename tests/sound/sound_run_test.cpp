// Whole titles with sound, played headless on the virtual clock into --audio-out and
// compared with the signals they play (made here by the demo's synthesiser). Each
// title logs the virtual time of its commands, so the tests know the frame in which
// a sound started: it must start at that frame's first sample.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "resource/file_request.h"
#include "resource/pack_writer.h"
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
    // After a build: writes the title's pack again with one member under another
    // type code (our builder types members by their extension).
    bool retypeMember(const std::string& member, int type)
    {
        const fs::path pack = dir / "title" / "data.mpf", out = dir / "members";
        std::string extract = std::string("'") + MVTOOL_BINARY + "' extract '" + pack.string() + "' '" + out.string() + "' > /dev/null";
        if (std::system(extract.c_str()) != 0)
            return false;
        std::vector<PackInput> members;
        bool found = false;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(out)) {
            if (!e.is_regular_file())
                continue;
            PackInput in;
            in.name = fs::relative(e.path(), out).string();
            std::replace(in.name.begin(), in.name.end(), '/', '\\');
            in.bytes = readBytes(e.path());
            if (in.name == member) {
                in.type = type;
                found = true;
            }
            members.push_back(std::move(in));
        }
        std::string error;
        return found && writePack(members, pack.string(), PackWriteOptions{}, error) == 0;
    }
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
    bool build()
    {
        std::string build = std::string("'") + MVTOOL_BINARY + "' build '" + (dir / "src").string() + "' '" +
                            (dir / "title").string() + "' > '" + (dir / "build.txt").string() + "' 2>&1";
        if (std::system(build.c_str()) != 0) {
            ADD_FAILURE() << "mvtool: " << std::string(readBytes(dir / "build.txt").begin(), readBytes(dir / "build.txt").end());
            return false;
        }
        return true;
    }
    TitleRun run(int frames, const std::string& outName = "out.wav", bool built = false)
    {
        TitleRun r;
        if (!built && !build())
            return r;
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

// Every frame's virtual time, logged by a loop as "f<k> <ms>" for k = 1...
std::string frameTimes(int count)
{
    return "    loop " + std::to_string(count) + "\n        wait frames = 1\n        t = $timer\n"
           "        system command = 52, text1 = \"f\" + $loopCounter + \" \" + t\n    end\n";
}

// Volume 128 and the two pans follow the level formulas within one step.
TEST(SoundRun, VolumeAndPanFollowTheFormulas)
{
    SoundTitle t("levels");
    t.file("dc.wav", pcmWave(1, 16, 48000, std::vector<int32_t>(48000, 20000)));
    t.script(R"(    wait frames = 2
    sound path = "a", file = "sound/dc", volume = 128
    LOG a
    sound path = "a", play = 1
    wait frames = 10
    sound path = "a", play = 0
    sound path = "b", file = "sound/dc", pan = 0
    wait frames = 2
    LOG b
    sound path = "b", play = 1
    wait frames = 10
    sound path = "b", play = 0
    sound path = "c", file = "sound/dc", pan = 384
    wait frames = 2
    LOG c
    sound path = "c", play = 1
    wait frames = 10
    sound path = "c", play = 0
)");
    TitleRun r = t.run(50);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    auto gain = [](int32_t cb) { return cb <= -10000 ? 0.0 : std::pow(10.0, cb / 2000.0); };
    size_t mid = 48 * 60;  // 60 ms into each sound
    double g128 = gain(volumeCentibels(128));
    EXPECT_NEAR(r.left(r.frameOf("a") + mid), 20000 * g128, 1.0);
    EXPECT_NEAR(r.right(r.frameOf("a") + mid), 20000 * g128, 1.0);
    // Pan 0: the right side off; pan 384: the left side down by 4000 log10(128/256).
    EXPECT_EQ(r.left(r.frameOf("b") + mid), 20000);
    EXPECT_EQ(r.right(r.frameOf("b") + mid), 0);
    EXPECT_NEAR(r.left(r.frameOf("c") + mid), 20000 * gain(-panCentibels(384)), 1.0);
    EXPECT_EQ(r.right(r.frameOf("c") + mid), 20000);
}

// A ramp that names its own sample numbers shows which source samples were played.
std::vector<int32_t> ramp(int frames)
{
    std::vector<int32_t> samples;
    for (int i = 0; i < frames; ++i)
        samples.push_back(i % 30000 + 1);  // never 0, so silence shows
    return samples;
}

// plays = 2 with a loop region: start to loop end, loop start to loop end, then silence.
// A negative start: that much silence first.
TEST(SoundRun, LoopRegionPlaysAndNegativeStart)
{
    SoundTitle t("loops");
    t.file("ramp.wav", pcmWave(1, 16, 48000, ramp(24000)));
    t.script(R"(    wait frames = 2
    LOG loop
    sound path = "a", file = "sound/ramp", loopStart = 100, loopEnd = 300, plays = 2, play = 1
    wait frames = 60
    sound path = "a", play = 0
    wait frames = 2
    LOG late
    sound path = "b", file = "sound/ramp", start = -200, plays = 1, play = 1
    wait frames = 50
)");
    TitleRun r = t.run(120);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    size_t at = r.frameOf("loop");
    std::vector<int16_t> want;
    for (int i = 0; i < 14400; ++i)
        want.push_back(int16_t(i + 1));
    for (int i = 4800; i < 14400; ++i)
        want.push_back(int16_t(i + 1));
    for (size_t k = 0; k < want.size(); ++k)
        ASSERT_EQ(r.left(at + k), want[k]) << "sample " << k;
    EXPECT_TRUE(silent(r, at + want.size(), r.frameOf("late")));
    size_t late = r.frameOf("late");
    EXPECT_TRUE(silent(r, late, late + 9600));
    EXPECT_EQ(r.left(late + 9600), 1);
    EXPECT_EQ(r.left(late + 9600 + 23999), 24000);
    EXPECT_TRUE(silent(r, late + 9600 + 24000, r.frames()));
}

// A fade-in over a second: each frame's samples carry the volume of the pass at that
// frame's end, from the pass that started it.
TEST(SoundRun, FadeInFollowsTheFrameArithmetic)
{
    SoundTitle t("fade");
    t.file("dc.wav", pcmWave(1, 16, 48000, std::vector<int32_t>(96000, 16000)));
    t.script(R"(    wait frames = 2
    LOG play
    sound path = "a", file = "sound/dc", volume = 256, play = 1, fade = 1000
)" + frameTimes(70));
    TitleRun r = t.run(75);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    long start = r.value.at("f1");  // the pass that ran the play
    int32_t slope = fadeSlopeOf(256, 1000);
    long begin = r.value.at("play");
    for (int k = 1; k < 70; ++k) {
        long end = r.value.at("f" + std::to_string(k));
        bool done = false;
        int32_t volume = fadeVolumeAt(0, 256, slope, 1000, uint32_t(end - start), done);
        int32_t cb = volumeCentibels(volume);
        double g = cb <= -10000 ? 0.0 : std::pow(10.0, cb / 2000.0);
        for (long f = begin * 48; f < end * 48; f += 97)
            ASSERT_NEAR(r.left(size_t(f)), 16000 * g, 1.0) << "frame " << k << " sample " << f;
        begin = end;
    }
}

// |out - ideal| over a second, as a fraction of full scale.
double worstError(const TitleRun& r, size_t start, double hz, double amplitude, size_t skip = 0)
{
    double worst = 0;
    for (size_t f = skip; f < 40000; ++f) {
        double ideal = amplitude * 32767.0 * std::sin(2 * M_PI * hz * double(f) / 48000.0);
        worst = std::max(worst, std::fabs(r.left(start + f) - ideal) / 32768.0);
    }
    return worst;
}

// Other rates and formats are resampled to 48 kHz within 0.5 % of full scale.
TEST(SoundRun, OtherRatesAndFormatsStayNearTheIdealSine)
{
    SoundTitle t("rates");
    std::vector<double> mono24 = sineWave(440.0, 24000, 24000, 0.5);
    std::vector<double> low8 = sineWave(220.0, 22050, 22050, 0.5);
    std::vector<double> adpcm = sineWave(220.0, 22050, 22050, 0.5);
    t.file("mono24.wav", pcmWave(1, 16, 24000, toPcm(mono24, 1, 16)));
    t.file("low8.wav", pcmWave(1, 8, 22050, toPcm(low8, 1, 8)));
    std::vector<int32_t> a32 = toPcm(adpcm, 1, 16);
    t.file("adpcm.wav", imaAdpcmWave(1, 22050, std::vector<int16_t>(a32.begin(), a32.end())));
    t.script(R"(    wait frames = 2
    LOG mono24
    sound path = "a", file = "sound/mono24", plays = 1, play = 1
    wait frames = 65
    LOG low8
    sound path = "b", file = "sound/low8", plays = 1, play = 1
    wait frames = 65
    LOG adpcm
    sound path = "c", file = "sound/adpcm", plays = 1, play = 1
    soundInfo path = "c", decoding, result = v
    system command = 52, text1 = "decoding " + v
    soundInfo path = "c", length, result = v
    system command = 52, text1 = "length " + v
    wait frames = 65
)");
    TitleRun r = t.run(200);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_LT(worstError(r, r.frameOf("mono24"), 440.0, 0.5), 0.005);
    EXPECT_LT(worstError(r, r.frameOf("low8"), 220.0, 0.5), 0.005);
    EXPECT_LT(worstError(r, r.frameOf("adpcm"), 220.0, 0.5, 480), 0.005);
    EXPECT_EQ(r.value["decoding"], 2);
    // The converted samples end with the last block's padding.
    EXPECT_GE(r.value["length"], 1000);
    EXPECT_LE(r.value["length"], 1030);
}

// Pitch 512 plays at one and a half times the rate: 1 kHz becomes 1.5 kHz.
TEST(SoundRun, PitchScalesTheFrequency)
{
    SoundTitle t("pitch");
    t.file("tone.wav", pcmWave(1, 16, 48000, toPcm(sineWave(1000.0, 48000, 96000, 0.5), 1, 16)));
    t.script(R"(    wait frames = 2
    LOG play
    sound path = "a", file = "sound/tone", pitch = 512, play = 1
    wait frames = 70
)");
    TitleRun r = t.run(75);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    size_t start = r.frameOf("play") + 480, crossings = 0;
    for (size_t f = start; f < start + 48000; ++f)
        crossings += (r.left(f) < 0) != (r.left(f + 1) < 0);
    EXPECT_NEAR(double(crossings) / 2.0, 1500.0, 7.5);
}

// A 48 kHz stereo Ogg plays exactly what vorbisfile decodes from it.
TEST(SoundRun, OggEqualsItsDecodedSamples)
{
    SoundTitle t("ogg");
    std::vector<double> w = sineWave(330.0, 48000, 48000, 0.5);
    std::vector<float> stereo;
    for (size_t i = 0; i < w.size(); ++i) {
        stereo.push_back(float(w[i]));
        stereo.push_back(float(w[i] * 0.5));
    }
    std::vector<uint8_t> ogg = oggVorbis(2, 48000, stereo, 0.5f);
    ASSERT_FALSE(ogg.empty());
    t.file("music.ogg", ogg);
    t.script(R"(    wait frames = 2
    LOG play
    sound path = "a", file = "sound/music", plays = 1, play = 1
    soundInfo path = "a", decoding, result = v
    system command = 52, text1 = "decoding " + v
    wait frames = 70
)");
    TitleRun r = t.run(75);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(r.value["decoding"], 1);
    std::vector<int16_t> decoded;
    {
        std::string path = (t.dir / "src" / "sound" / "music.ogg").string();
        OggVorbis_File vf;
        ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0);
        char buffer[4096];
        int section = 0;
        long n;
        while ((n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
            size_t at = decoded.size();
            decoded.resize(at + size_t(n) / 2);
            std::memcpy(decoded.data() + at, buffer, size_t(n));
        }
        ov_clear(&vf);
    }
    size_t start = r.frameOf("play");
    ASSERT_GT(decoded.size(), 90000u);
    for (size_t k = 0; k < decoded.size(); ++k)
        ASSERT_EQ(r.out[start * 2 + k], decoded[k]) << "sample " << k;
}

// A paused group holds its channels silent; resumed, they go on where they stopped.
TEST(SoundRun, PausedGroupIsSilentAndResumes)
{
    SoundTitle t("pause");
    t.file("ramp.wav", pcmWave(1, 16, 48000, ramp(48000)));
    t.script(R"(    wait frames = 2
    sound path = "music/", volume = 256
    LOG play
    sound path = "music/a", file = "sound/ramp", plays = 1, play = 1
    wait frames = 10
    LOG pause
    sound path = "music/", pause = 1
    wait frames = 10
    sound path = "music/a", pause = 0
    soundInfo path = "music/a", paused, result = v
    system command = 52, text1 = "still " + v
    wait frames = 10
    LOG resume
    sound path = "music/", pause = 0
    wait frames = 70
)");
    TitleRun r = t.run(110);
    ASSERT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(r.value["still"], 1);
    // The played samples, with the pause cut out, are the ramp without a gap or a repeat.
    std::vector<int16_t> heard;
    size_t from = r.frameOf("play");
    for (size_t f = from; f < r.frames(); ++f)
        if (r.left(f) != 0)
            heard.push_back(r.left(f));
    ASSERT_EQ(heard.size(), 48000u);
    for (size_t k = 0; k < heard.size(); ++k)
        ASSERT_EQ(heard[k], int16_t(k % 30000 + 1)) << "sample " << k;
    // Silent from the frame after the pause until the resume.
    EXPECT_TRUE(silent(r, r.frameOf("pause") + 48 * 20, r.frameOf("resume")));
}

// Broken input: the sound thread's numbered error ends the run; a chained Ogg has its
// own text; a file on a group path is refused; a missing file leaves the channel idle.
TEST(SoundRun, BadSoundsAndPaths)
{
    std::vector<float> quiet(4800, 0.1f);
    std::vector<uint8_t> one = oggVorbis(1, 48000, quiet, 0.3f);
    std::vector<uint8_t> broken = one;
    for (size_t i = 60; i < broken.size(); i += 7)
        broken[i] ^= 0x5A;
    std::vector<uint8_t> chained = one;
    std::vector<uint8_t> second = oggVorbis(1, 44100, quiet, 0.3f);
    // A second logical stream needs its own serial number.
    for (size_t at = 0; at + 27 < second.size();) {
        second[at + 14] ^= 0x11;
        size_t segments = second[at + 26], body = 0;
        for (size_t s = 0; s < segments; ++s)
            body += second[at + 27 + s];
        // The page checksum no longer matches: recompute it.
        second[at + 22] = second[at + 23] = second[at + 24] = second[at + 25] = 0;
        uint32_t crc = 0;
        for (size_t i = 0; i < 27 + segments + body; ++i) {
            crc ^= uint32_t(second[at + i]) << 24;
            for (int b = 0; b < 8; ++b)
                crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
        for (int b = 0; b < 4; ++b)
            second[at + 22 + size_t(b)] = uint8_t(crc >> (8 * b));
        at += 27 + segments + body;
    }
    chained.insert(chained.end(), second.begin(), second.end());

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* line;
        int exit;
        const char* says;
        int packType = -1;  // the pack member's type code, when not its extension's
    };
    const Case cases[] = {
        {"broken", broken, "sound path = \"a\", file = \"sound/x\", play = 1", 1, "1030"},
        {"chained", chained, "sound path = \"a\", file = \"sound/x\", play = 1", 1, "\xE8\xA4\x87\xE6\x95\xB0\xE6\x9B\xB2"},
        {"group", one, "sound path = \"g/\", file = \"sound/x\"", 1, "101292"},
        {"missing", one, "sound path = \"a\", file = \"sound/nothing\", play = 1", 0, ""},
        {"picture", one, "sound path = \"a\", file = \"sound/x\", play = 1", 1, "100030", fileTypePng},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundTitle t(std::string("bad-") + c.name);
        t.file("x.ogg", c.file);
        t.script(std::string("    wait frames = 2\n    ") + c.line +
                 "\n    soundInfo path = \"a\", playing, result = v\n    system command = 52, text1 = \"playing \" + v\n");
        ASSERT_TRUE(t.build());
        if (c.packType >= 0) {
            ASSERT_TRUE(t.retypeMember("sound\\x.ogg", c.packType));
        }
        TitleRun r = t.run(10, "out.wav", true);
        EXPECT_EQ(r.status, c.exit) << r.stderrText;
        EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << r.stderrText;
        if (c.exit == 0) {
            EXPECT_EQ(r.value["playing"], 0);
        }
    }
}
}  // namespace
