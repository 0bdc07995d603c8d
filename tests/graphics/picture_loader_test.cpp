// The loader: the reader is chosen by type code alone, non-pictures and .psd files are
// refused with their numbers, .psb data goes to the E-mote hand-off, and names are
// resolved through the title's files (a name that exists nowhere is a blank picture).
#include <filesystem>
#include <fstream>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "resource/file_request.h"
#include "tests/graphics/picture_samples.h"

// The same PNG bytes are decoded twice with different type codes, so the pass and the fail can
// only come from the type code passed in, not from what the bytes look like.
TEST(PictureLoader, ChoosesTheReaderByTypeCodeOnly)
{
    Pixels src = samplePixels(6, 4, true);
    std::vector<uint8_t> png = encodePngOf(src, 6, 4, true);
    DecodedPicture out;
    // PNG bytes read as a PNG decode; read as a BMP they are a broken BMP.
    ASSERT_EQ(decodeCaptured(png, fileTypePng, out).result, 0);
    // The loader turns fully transparent pixels into mid grey, so the decode is compared with
    // settled(src) rather than with src.
    EXPECT_TRUE(samePixels(pixelsOf(out), settled(src), 6));
    EXPECT_EQ(decodeCaptured(png, fileTypeBmp, out).reportNumber, 100070);
    // The failed second decode must leave out.pixels.bytes null, even though the same out still
    // held the first decode's pixels.
    EXPECT_EQ(out.pixels.bytes, nullptr);
}

TEST(PictureLoader, RefusesWhatIsNoPicture)
{
    // These bytes begin like a .psd file and serve every case. The .psd case therefore fails
    // because of its type code, and it gets its own number instead of the non-picture number.
    std::vector<uint8_t> bytes = {'8', 'B', 'P', 'S', 0, 1};
    struct Case {
        uint8_t type;
        int number;
    } cases[] = {
        {fileTypeOther, 100030}, {fileTypeWave, 100030}, {fileTypeOgg, 100030}, {11, 100030},
        {255, 100030},           {fileTypePsd, 100220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        DecodedPicture out;
        DecodeRun run = decodeCaptured(bytes, c.type, out);
        EXPECT_EQ(run.result, -1);
        EXPECT_EQ(run.reportNumber, c.number);
        // Every refusal also sets the engine's stop flag. decodeCaptured clears that flag before
        // each run, so each case starts from 0.
        EXPECT_EQ(stopFlag.load(), 1);
    }
}

namespace {
// Stands in for the E-mote player. It records the bytes the player creator was given and returns
// the result the test chose.
struct PlayerProbe {
    int result;
    std::vector<uint8_t> seen;
};
// Matches the sink's creator callback: context is the PlayerProbe. A result of 0 lets the load
// succeed and 1 makes it fail, as the cases below show.
int createPlayer(void* context, const uint8_t* data, uint32_t size)
{
    auto* probe = static_cast<PlayerProbe*>(context);
    probe->seen.assign(data, data + size);
    return probe->result;
}
}  // namespace

TEST(PictureLoader, EmoteDataGivesATwoByTwoPictureAndGoesToThePlayer)
{
    std::vector<uint8_t> psb = {'P', 'S', 'B', 0, 9, 8, 7};
    DecodedPicture out;
    // Without the GPU renderer there is no player: only the placeholder.
    DecodeRun run = decodeCaptured(psb, fileTypePsb, out);
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(out.emote, 1);
    EXPECT_EQ(out.pixels.width, 2);
    EXPECT_EQ(out.pixels.height, 2);

    PlayerProbe accepts{0, {}};
    PictureEmoteSink sink{&accepts, createPlayer};
    // With a sink, the creator receives the whole .psb data unchanged, and out still holds the 2x2
    // placeholder.
    ASSERT_EQ(decodeCaptured(psb, fileTypePsb, out, &sink).result, 0);
    EXPECT_EQ(accepts.seen, psb);
    EXPECT_EQ(out.pixels.width, 2);

    PlayerProbe refuses{1, {}};
    // The same sink is reused with a probe that returns 1. The load then fails, shows a message
    // box and leaves no pixels.
    sink.context = &refuses;
    run = decodeCaptured(psb, fileTypePsb, out, &sink);
    EXPECT_EQ(run.result, -1);
    // run.boxes holds the stderr captured during the decode, which is where the headless message
    // boxes are expected to appear.
    EXPECT_NE(run.boxes.find(utf8(u8"E-mote 読込に失敗しました. = pic")), std::string::npos) << run.boxes;
    EXPECT_EQ(out.pixels.bytes, nullptr);
}

TEST(PictureLoader, FullyTransparentPixelsBecomeMidGreyOfEveryFormat)
{
    // One transparent pixel with a colour of its own, in each format that has alpha.
    Pixels src = {bgra(200, 10, 30, 0), bgra(1, 2, 3, 255)};
    std::vector<uint8_t> bmp = encodeBmp(src, 2, 1, 32, false);
    std::vector<uint8_t> png = encodePngOf(src, 2, 1, true);
    std::vector<uint8_t> webp = encodeWebpLossless(src, 2, 1);
    for (auto [type, bytes] : {std::pair{fileTypeBmp, bmp}, std::pair{fileTypePng, png}, std::pair{fileTypeWebp, webp}}) {
        SCOPED_TRACE(int(type));
        DecodedPicture out;
        ASSERT_EQ(decodeCaptured(bytes, type, out).result, 0);
        // In every format, the transparent pixel's own colour is discarded in favour of
        // 0x00808080, and the opaque pixel comes back unchanged.
        EXPECT_TRUE(samePixels(pixelsOf(out), {0x00808080u, bgra(1, 2, 3, 255)}, 2));
        decodedPictureFree(out);
    }
}

namespace {
// Gives each test an empty temporary folder as applicationFolder. The lookup settings are reset in
// both SetUp and TearDown, so one test's extension order never reaches another.
struct TitleFolder : ::testing::Test {
    std::filesystem::path dir;
    std::string savedFolder;
    void SetUp() override
    {
        // The random seed and the test name both go into the folder name, so different tests and
        // different seeds use different folders.
        dir = std::filesystem::temp_directory_path() /
              ("movane_picture_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        savedFolder = applicationFolder;
        applicationFolder = dir.string();
        resetLookupSettings();
        // Only the first two slots of the extension order are set; the other slots keep whatever
        // resetLookupSettings left in them.
        pictureExtensionOrder[0] = 1;  // .png
        pictureExtensionOrder[1] = 3;  // .jpg
    }
    void TearDown() override
    {
        applicationFolder = savedFolder;
        resetLookupSettings();
        std::filesystem::remove_all(dir);
    }
    void write(const char* name, const std::vector<uint8_t>& bytes)
    {
        // Binary mode writes the bytes exactly as given.
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
};
}  // namespace

// The file on disk is Face.JPG but the name asked for is "face". The load succeeds only if the
// lookup appends .jpg from the extension order and matches the name regardless of case.
TEST_F(TitleFolder, LoadsANameCompletedWithTheTitlesExtensions)
{
    Pixels src = samplePixels(5, 7, false);
    std::vector<uint8_t> jpeg = encodeJpeg(rgbSamplesOf(src), 5, 7, 3, false);
    write("Face.JPG", jpeg);
    quietEngine();
    DecodedPicture out;
    // On failure, the first report's text is printed alongside the assertion.
    ASSERT_EQ(pictureLoadByName("face", out), 0) << firstReportText();
    int w = 0, h = 0;
    // JPEG is lossy, so the expected pixels come from libjpeg's own decode of the same bytes, not
    // from src.
    EXPECT_TRUE(samePixels(pixelsOf(out), referenceJpegDecode(jpeg, w, h), 5));
    decodedPictureFree(out);
}

TEST_F(TitleFolder, ANameThatExistsNowhereGivesABlankPicture)
{
    quietEngine();
    DecodedPicture out;
    // A name with no file behind it still succeeds and adds no report. The result is a 1x1 picture
    // without alpha whose only pixel is 0.
    ASSERT_EQ(pictureLoadByName("nothing", out), 0);
    EXPECT_EQ(reportCount(), 0);
    EXPECT_EQ(out.pixels.width, 1);
    EXPECT_EQ(out.pixels.height, 1);
    EXPECT_EQ(out.hasAlpha, 0);
    EXPECT_TRUE(samePixels(pixelsOf(out), {0u}, 1));
    decodedPictureFree(out);
}
