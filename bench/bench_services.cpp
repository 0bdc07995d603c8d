// The system services against plain code doing the same work in the same run:
// - the field split of the read-array command on a 100,000-field text (each field
//   handed to a sink that keeps it) against a plain loop splitting at commas and line
//   ends into std::vector<std::string>: goal at most 2x;
// - saving a 1280 x 720 picture as PNG, JPEG and WebP (encode and atomic replace)
//   against the bare encode with the same settings written with one fwrite: goal at
//   most 1.1x each;
// - the folder listing of 8192 files into the dropped-file list against a readdir
//   loop collecting the names: goal at most 3x.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "engine/pixel_buffer.h"
#include "platform/message_box.h"
#include "services/picture_save.h"
#include "services/system_subcommands.h"
#include "services/text_fields.h"

namespace {

// Builds the 100,000-field text once and reuses it; every tenth field ends with "\r\n" and the
// rest with a comma, so the text holds 10,000 lines of ten fields. Since field 99999 also gets
// "\r\n", the text ends on a line end.
const std::string& fieldText()
{
    static std::string text = [] {
        std::string t;
        for (int i = 0; i < 100000; ++i) {
            t += "field" + std::to_string(i);
            t += (i % 10 == 9) ? "\r\n" : ",";
        }
        return t;
    }();
    return text;
}

// Sink for splitTextFields: copies each field into the vector passed as context and ignores the
// field end kind and the flag. It always returns 0.
int keepField(void* context, const char* field, size_t length, FieldEnd, bool)
{
    auto* out = static_cast<std::vector<std::string>*>(context);
    out->emplace_back(field, length);
    return 0;
}

void BM_SplitFields(benchmark::State& state)
{
    std::vector<std::string> fields;
    for (auto _ : state) {
        fields.clear();
        splitTextFields(fieldText().data(), fieldText().size(), keepField, &fields);
        benchmark::DoNotOptimize(fields.data());
    }
}
BENCHMARK(BM_SplitFields)->Unit(benchmark::kMillisecond);

// Reference splitter. A comma or '\n' closes the field and '\r' is dropped, so "\r\n" closes a
// field just as a comma does. Because the text ends on "\r\n", the last field is pushed too,
// giving 100,000 entries with no leftover partial field.
void BM_SplitFieldsPlainLoop(benchmark::State& state)
{
    std::vector<std::string> fields;
    for (auto _ : state) {
        fields.clear();
        const std::string& t = fieldText();
        std::string field;
        for (size_t i = 0; i < t.size(); ++i) {
            char c = t[i];
            if (c == ',' || c == '\n') {
                fields.push_back(field);
                field.clear();
            } else if (c != '\r') {
                field.push_back(c);
            }
        }
        benchmark::DoNotOptimize(fields.data());
    }
}
BENCHMARK(BM_SplitFieldsPlainLoop)->Unit(benchmark::kMillisecond);

// Made once and reused by every save benchmark. Each pixel's bytes are x, y and x + y (wrapping at
// 256) plus 255, so the picture is fully opaque. For example, pixel (1, 1) starts at byte (1 *
// 1280 + 1) * 4 = 5124.
PixelBuffer& picture()
{
    static PixelBuffer p = [] {
        PixelBuffer b;
        pixelBufferAllocate(b, 1280, 720);
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x) {
                uint8_t* q = b.bytes + (size_t(y) * 1280 + size_t(x)) * 4;
                q[0] = uint8_t(x), q[1] = uint8_t(y), q[2] = uint8_t(x + y), q[3] = 255;
            }
        return b;
    }();
    return p;
}

// Both save benchmarks and the folder listing write under this folder, which main creates before
// the benchmarks run.
const std::string scratch = "/tmp/movane-bench-services";

void BM_SavePicture(benchmark::State& state)
{
    // The format arrives as the int given to Arg at registration and is cast back to the enum.
    auto f = PictureFormat(state.range(0));
    std::string path = scratch + "/ours" + pictureFormatInfo(f).extension;
    for (auto _ : state)
        savePicture(picture(), f, false, 0, path, "bench");
}
BENCHMARK(BM_SavePicture)->Arg(int(PictureFormat::png))->Arg(int(PictureFormat::jpeg))->Arg(int(PictureFormat::webp))->Unit(benchmark::kMillisecond);

void BM_BareEncode(benchmark::State& state)
{
    auto f = PictureFormat(state.range(0));
    std::string path = scratch + "/bare" + pictureFormatInfo(f).extension;
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        // Same formats as BM_SavePicture: PNG at level 5, JPEG and WebP at quality 90, then one
        // fwrite that overwrites the file each iteration.
        if (f == PictureFormat::png)
            encodePng(picture(), 5, bytes);
        else if (f == PictureFormat::jpeg)
            encodeJpeg(picture(), 90, bytes);
        else
            encodeWebp(picture(), 90, bytes);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
}
BENCHMARK(BM_BareEncode)->Arg(int(PictureFormat::png))->Arg(int(PictureFormat::jpeg))->Arg(int(PictureFormat::webp))->Unit(benchmark::kMillisecond);

// Made on first call: 8192 empty files f0.txt to f8191.txt; each temporary ofstream creates its
// file and closes it at once.
const std::string& listFolder()
{
    static std::string dir = [] {
        std::string d = scratch + "/many";
        std::system(("mkdir -p " + d).c_str());
        for (int i = 0; i < 8192; ++i)
            std::ofstream(d + "/f" + std::to_string(i) + ".txt");
        return d;
    }();
    return dir;
}

void BM_ListFolder(benchmark::State& state)
{
    messageBoxSetHeadless(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(listFolderIntoFileList(listFolder(), "txt", false));
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMillisecond);

void BM_ReaddirLoop(benchmark::State& state)
{
    std::vector<std::string> names;
    for (auto _ : state) {
        names.clear();
        // Collects full paths, folder plus "/" plus the entry name, for every entry readdir
        // returns.
        DIR* d = opendir(listFolder().c_str());
        while (dirent* e = readdir(d))
            names.push_back(listFolder() + "/" + e->d_name);
        closedir(d);
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_ReaddirLoop)->Unit(benchmark::kMillisecond);

// Each ratio is ours over reference by real time; it prints 0 when the reference time is missing
// or zero. The "/1", "/2" and "/3" suffixes must equal the int values of PictureFormat::png, jpeg
// and webp given to Arg, because the registered benchmark names carry those values.
void printRatios(const BenchTimes& t)
{
    auto ratio = [&](const char* what, const std::string& ours, const std::string& reference, double goal) {
        double r = t.realOf(reference) > 0 ? t.realOf(ours) / t.realOf(reference) : 0;
        std::printf("ratio: %s %.2f (goal <= %.1f)\n", what, r, goal);
    };
    ratio("fields", "BM_SplitFields", "BM_SplitFieldsPlainLoop", 2);
    ratio("png", "BM_SavePicture/1", "BM_BareEncode/1", 1.1);
    ratio("jpeg", "BM_SavePicture/2", "BM_BareEncode/2", 1.1);
    ratio("webp", "BM_SavePicture/3", "BM_BareEncode/3", 1.1);
    ratio("folder list", "BM_ListFolder", "BM_ReaddirLoop", 3);
}

}  // namespace

int main(int argc, char** argv)
{
    // The scratch folder must exist before any benchmark opens files inside it.
    std::system(("mkdir -p " + scratch).c_str());
    return runBenchmarksWithRatios(argc, argv, printRatios);
}
