// cmdTextStyle and cmdTextGet: the font slots set and read by scripts. A style value
// combines, through its assignment operator, with the default record's value (slot 0's,
// whatever the current slot) and is limited to the field's range; it goes to the
// current slot, and to the record too while slot 0 is current.
#include <cstring>

#include "engine/report.h"
#include "formats/command_slots.h"
#include "graphics/draw_slots.h"
#include "graphics/text_draw.h"
#include "graphics/text_style.h"
#include "platform/font_list.h"
#include "script/arguments.h"
#include "script/command_catalogue_file.h"

namespace {

// Reported with the command, the argument, the value and the allowed range 0..fontSlotCount - 1.
constexpr int msgRange = 101000;
// Reported with the command, the argument, the value and the lowest allowed entry, 1.
constexpr int msgFontBelow = 101010;
// Reported with only the value and the number of font list entries.
constexpr int msgFontAbove = 101240;

namespace styleArg {
// Argument ids of the style command, looked up by name in its catalogue entry when compiled.
constexpr int slot = argOf(slotTextStyle, "slot"), face = argOf(slotTextStyle, "face"),
              faceName = argOf(slotTextStyle, "faceName"), smoothing = argOf(slotTextStyle, "smoothing"),
              colour = argOf(slotTextStyle, "colour"), secondColour = argOf(slotTextStyle, "secondColour"),
              gradient = argOf(slotTextStyle, "gradient"), rotation = argOf(slotTextStyle, "rotation"),
              drawOver = argOf(slotTextStyle, "drawOver"), size = argOf(slotTextStyle, "size"),
              cellHeight = argOf(slotTextStyle, "cellHeight"), bold = argOf(slotTextStyle, "bold");
}
namespace getArg {
// Argument ids of the get command; each query argument selects one value to store into result.
constexpr int entry = argOf(slotTextGet, "entry"), faceName = argOf(slotTextGet, "faceName"),
              smoothing = argOf(slotTextGet, "smoothing"), colour = argOf(slotTextGet, "colour"),
              secondColour = argOf(slotTextGet, "secondColour"), gradient = argOf(slotTextGet, "gradient"),
              rotation = argOf(slotTextGet, "rotation"), drawOver = argOf(slotTextGet, "drawOver"),
              size = argOf(slotTextGet, "size"), cellHeight = argOf(slotTextGet, "cellHeight"),
              bold = argOf(slotTextGet, "bold"), fontCount = argOf(slotTextGet, "fontCount"),
              zero = argOf(slotTextGet, "zero"), notJapanese = argOf(slotTextGet, "notJapanese"),
              advance = argOf(slotTextGet, "advance"), height = argOf(slotTextGet, "height"),
              text = argOf(slotTextGet, "text"), result = argOf(slotTextGet, "result");
}

// A font list entry number given by argument id of slot: 0, or -1 after 101010 /
// 101240.
int checkEntry(int slot, int id, int64_t n)
{
    // Entries are numbered 1..length; with 3 fonts, n = 0 takes the first report and n = 4 the
    // second.
    int64_t length = int64_t(fontList().size());
    if (n < 1) {
        reportAt(msgFontBelow, 1, {commandName(slot), argumentName(slot, id), static_cast<long long>(n), 1LL});
        return -1;
    }
    if (n > length) {
        reportAt(msgFontAbove, 1, {static_cast<long long>(n), static_cast<long long>(length)});
        return -1;
    }
    return 0;
}

// One integer field: combined with the record's value, limited, stored in the slot
// (and the record while slot 0 is current).
template <typename SlotField, typename RecordField>
void setField(int id, int64_t minimum, int64_t maximum, SlotField& slotValue, RecordField& recordValue, bool slotZero)
{
    // An absent argument leaves both the slot and the record untouched.
    if (!argGiven(id))
        return;
    int64_t v = argClamped(id, int64_t(recordValue), minimum, maximum);
    // The limits passed by each caller keep v within the field's type.
    slotValue = SlotField(v);
    if (slotZero)
        recordValue = RecordField(v);
}

}  // namespace

// Returns -1 on the first failing step; steps already done stay done, so a bad face after a valid
// slot still leaves the new slot current.
int cmdTextStyle()
{
    if (evaluateArguments(slotTextStyle) != 0)
        return -1;
    if (argGiven(styleArg::slot)) {
        int64_t n = argInteger(styleArg::slot);
        // Valid slots are 0..fontSlotCount - 1.
        if (n < 0 || n >= fontSlotCount) {
            reportAt(msgRange, 1,
                     {commandName(slotTextStyle), argumentName(slotTextStyle, styleArg::slot), static_cast<long long>(n), 0LL,
                      static_cast<long long>(fontSlotCount - 1)});
            return -1;
        }
        // The slot stays current after the command, for later drawing and later calls.
        drawFontSlot = n;
    }
    // Read after the switch, so every field below goes to the newly chosen slot.
    FontSlot& slot = currentFontSlot();
    TextStyleRecord& record = defaultTextStyle;
    const bool slotZero = drawFontSlot == 0;
    if (argGiven(styleArg::face)) {
        int64_t n = argInteger(styleArg::face);
        // A face number is checked against the font list and stored in the slot only; the record
        // keeps its own face.
        if (checkEntry(slotTextStyle, styleArg::face, n) != 0)
            return -1;
        slot.face = n;
    }
    // The first entry whose name matches gives the 1-based number. No match changes nothing and
    // reports nothing. Given together with face, this one wins because it runs later.
    if (argGiven(styleArg::faceName)) {
        std::span<const FontListEntry> list = fontList();
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].name == argText(styleArg::faceName)) {
                slot.face = int64_t(i + 1);
                break;
            }
        }
    }
    if (argGiven(styleArg::smoothing)) {
        // Converted straight to uint8_t, with no range and no record base, so 257 is stored as 1.
        slot.smoothing = uint8_t(argInteger(styleArg::smoothing));
        if (slotZero)
            record.smoothing = slot.smoothing;
    }
    // Colours are limited to 24 bits, the gradient and rotation to 0..8, and both flags to 0..1.
    setField(styleArg::colour, 0, 0xFFFFFF, slot.textColour, record.textColour, slotZero);
    setField(styleArg::secondColour, 0, 0xFFFFFF, slot.secondColour, record.secondColour, slotZero);
    setField(styleArg::gradient, 0, 8, slot.gradientPattern, record.gradientPattern, slotZero);
    setField(styleArg::rotation, 0, 8, slot.glyphRotation, record.glyphRotation, slotZero);
    setField(styleArg::drawOver, 0, 1, slot.drawOver, record.drawOver, slotZero);
    setField(styleArg::size, 0, textSizeLimit, slot.size, record.size, slotZero);
    setField(styleArg::cellHeight, 0, textSizeLimit, slot.cellHeight, record.cellHeight, slotZero);
    setField(styleArg::bold, 0, 1, slot.bold, record.bold, slotZero);
    return 0;
}

// Answers one query per call: the checks run in a fixed order, and the first query given stores
// its value into result.
int cmdTextGet()
{
    if (evaluateArguments(slotTextGet) != 0)
        return -1;
    // These values come from the default record, that is slot 0, whatever slot is current.
    const TextStyleRecord& r = defaultTextStyle;
    const int64_t recordValues[][2] = {
        {getArg::smoothing, r.smoothing},   {getArg::colour, r.textColour},  {getArg::secondColour, r.secondColour},
        {getArg::gradient, r.gradientPattern}, {getArg::rotation, r.glyphRotation}, {getArg::drawOver, r.drawOver},
        {getArg::size, r.size},             {getArg::cellHeight, r.cellHeight}, {getArg::bold, r.bold},
    };
    // Table order decides ties: with both colour and size given, colour is returned.
    for (const auto& [id, value] : recordValues)
        if (argGiven(int(id)))
            return storeResult(getArg::result, value) < 0 ? -1 : 0;
    // fontCount acts only with the value 1; any other value falls through to the later queries.
    if (argGiven(getArg::fontCount) && argInteger(getArg::fontCount) == 1)
        return storeResult(getArg::result, int64_t(fontList().size())) < 0 ? -1 : 0;
    if (argGiven(getArg::zero))
        return storeResult(getArg::result, 0) < 0 ? -1 : 0;
    // Measured with slot 0's font, whatever slot is current; advance takes precedence over height
    // when both are given.
    if (argGiven(getArg::advance) || argGiven(getArg::height)) {
        int32_t width = 0, height = 0;
        if (measureFirstCharacter(fontSlots[0], argText(getArg::text), width, height) != 0)
            return -1;
        return storeResult(getArg::result, argGiven(getArg::advance) ? width : height) < 0 ? -1 : 0;
    }
    const bool nameWanted = argGiven(getArg::faceName) && argInteger(getArg::faceName) == 1;
    const bool flagWanted = argGiven(getArg::notJapanese) && argInteger(getArg::notJapanese) == 1;
    if (nameWanted || flagWanted) {
        // An explicit entry overrides the current slot's face.
        int64_t n = argGiven(getArg::entry) ? argInteger(getArg::entry) : currentFontSlot().face;  // slots keep 1-based entries
        // The report names entry when it was given, otherwise faceName, even when only notJapanese
        // was asked for.
        if (checkEntry(slotTextGet, argGiven(getArg::entry) ? getArg::entry : getArg::faceName, n) != 0)
            return -1;
        // n is in 1..length here, after the check.
        const FontListEntry& e = *fontListEntry(n);
        if (nameWanted)
            return storeResult(getArg::result, e.name.c_str()) < 0 ? -1 : 0;
        return storeResult(getArg::result, e.notJapanese) < 0 ? -1 : 0;
    }
    // With no query given, result is 0.
    return storeResult(getArg::result, 0) < 0 ? -1 : 0;
}
