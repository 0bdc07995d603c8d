// The engine's edit control: editing on CP932 character boundaries within the limits,
// and the edit box drawn over window 0's picture and taken away again.
#include <gtest/gtest.h>

#include <string>

#include "present/edit_box.h"
#include "present/edit_field.h"
#include "present/present_steps.h"
#include "present/window_record.h"

namespace {
// CP932 "あ" and "い"; their UTF-8 forms as typed.
const std::string a2 = "\x82\xA0", i2 = "\x82\xA2";
// Typed text arrives as UTF-8 and is stored as CP932, so aiuUtf8 is nine bytes when typed and six
// once stored.
constexpr const char* aUtf8 = "\xE3\x81\x82";
constexpr const char* aiuUtf8 = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86";
// Windows virtual-key codes for Backspace, End, Home, Left and Delete.
constexpr int32_t vkBack = 0x08, vkEnd = 0x23, vkHome = 0x24, vkLeft = 0x25, vkDelete = 0x2E;

struct EditCase {
    const char* what;
    std::string initial;
    size_t maxBytes, maxChars;
    std::vector<int32_t> keys;  // pressed after setting, before typing
    const char* typed;
    std::string text;
    // The caret is a byte offset into the CP932 text, so "x" plus あ leaves it at 3.
    size_t caret;
};

TEST(EditField, TypingAndKeysKeepCharactersWholeAndLimitsHeld)
{
    // With a byte limit of 4, "x" plus あ is three bytes and い would make five, so typing stops
    // there and う is dropped as well. Setting "a"+あ+い (five bytes) under the same limit cuts to
    // three bytes rather than splitting い at four.
    const EditCase cases[] = {
        {"plain typing", "", 0, 0, {}, "hello", "hello", 5},
        {"a double-byte character typed", "x", 0, 0, {}, aUtf8, "x" + a2, 3},
        {"backspace takes a whole double-byte character", "a" + a2, 0, 0, {vkBack}, "", "a", 1},
        {"left steps over a double-byte character", "a" + a2, 0, 0, {vkLeft}, "b", "ab" + a2, 2},
        {"delete at the start", a2 + "b", 0, 0, {vkHome, vkDelete}, "", "b", 0},
        {"home then end", "ab", 0, 0, {vkHome, vkEnd}, "c", "abc", 3},
        {"byte limit stops before a character that does not fit", "x", 4, 0, {}, aiuUtf8, "x" + a2, 3},
        {"character limit", "", 0, 3, {}, "abcd", "abc", 3},
        {"controls and characters without CP932 form dropped", "", 0, 0, {}, "a\tb\xF0\x9F\x98\x80" "c", "abc", 3},
        {"a broken sequence at the end", "", 0, 0, {}, "a\xE3\x81", "a", 1},
        {"setting cuts on a character boundary", "a" + a2 + i2, 4, 0, {}, "", "a" + a2, 3},
        {"backspace at the start does nothing", "", 0, 0, {vkBack, vkDelete, vkLeft}, "", "", 0},
    };
    for (const EditCase& c : cases) {
        EditField f;
        f.maxBytes = c.maxBytes;
        f.maxChars = c.maxChars;
        // The limits are assigned before editFieldSet because setting applies them to the initial
        // text.
        editFieldSet(f, c.initial);
        for (int32_t k : c.keys)
            EXPECT_TRUE(editFieldKey(f, k)) << c.what;
        editFieldType(f, c.typed);
        EXPECT_EQ(f.text, c.text) << c.what;
        EXPECT_EQ(f.caret, c.caret) << c.what;
    }
    EditField f;
    EXPECT_FALSE(editFieldKey(f, 0x41)) << "a letter is no editing key";
}

TEST(EditBox, DrawnOverTheComposedPictureAndTakenAwayWithWhatWasComposedUnderIt)
{
    PixelBuffer pixels;
    ASSERT_EQ(pixelBufferAllocate(pixels, 64, 32), 0);
    // Every pixel starts as one opaque colour, so anything the box did not touch still reads
    // 0xFF102030.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x)
            pixels.row(y)[x] = 0xFF102030u;
    ShownPicture shown;
    shown.width = 64;
    shown.height = 32;
    shown.pixels = &pixels;
    // The edit box draws into window 0's shown picture. These globals are reset at the end so
    // later tests start clean.
    windowExists[0] = 1;
    windowRecords[0].shownLayerSet = &shown;

    editBoxOpen("ab", 4, 4, 30, 12);
    EXPECT_EQ(editBoxText(260), "ab");
    updateEditBox();
    EXPECT_EQ(pixels.row(4)[4] & 0xFFFFFF, 0x7A7A7Au) << "the frame";
    EXPECT_EQ(pixels.row(10)[30], 0xFFFFFFFFu) << "the well";
    EXPECT_EQ(pixels.row(20)[40], 0xFF102030u) << "outside untouched";
    EXPECT_TRUE(pictureHasPresentRect(shown));
    // Clearing the change record lets the next checks see only what the following steps mark.
    pictureClearChange(shown);

    // The next compose redraws a part under the box; the box is drawn again over it.
    pixels.row(10)[30] = 0xFFAA0000u;
    // A new pixel under the box with its area marked changed, as a compose leaves it. The update
    // paints the box over it again and, as the later check shows, keeps that pixel as what lies
    // beneath.
    pictureMarkChanged(shown, 30, 10, 30, 10);
    updateEditBox();
    EXPECT_EQ(pixels.row(10)[30], 0xFFFFFFFFu);
    pictureClearChange(shown);

    editBoxClose();
    EXPECT_FALSE(editBoxIsOpen());
    // With the box closed, the update puts back the pixels from under it and marks the area for
    // presenting.
    updateEditBox();
    EXPECT_EQ(pixels.row(10)[30], 0xFFAA0000u) << "what was composed under the box last";
    EXPECT_EQ(pixels.row(4)[4], 0xFF102030u);
    EXPECT_EQ(pixels.row(15)[33], 0xFF102030u);
    EXPECT_TRUE(pictureHasPresentRect(shown));

    releaseEditBox();
    windowRecords[0].shownLayerSet = nullptr;
    windowExists[0] = 0;
    pixelBufferFree(pixels);
}
}  // namespace
