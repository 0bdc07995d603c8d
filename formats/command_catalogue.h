// The one table of the 121 command slots: for each slot the command's name, the name
// of its handler, and its declared arguments. The toolkit writes mvc.mbn from it (and
// compiles named arguments against it), the disassembler prints its names, and the
// runtime binds its handlers by slot. An argument's id is its position in the
// declared list, so ids run 0, 1, 2, ... without gaps; a command whose handler reads
// argument 5 declares six arguments.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/script_file_layout.h"

// One declared argument of a command. Its id is not stored; it is the entry's index in the span
// that holds it, so inserting or removing an entry renumbers every later argument.
struct CommandArgument {
    // An empty name marks an unread id; the name lookups never return such an id, since a
    // non-empty search name cannot equal "" and argOf refuses an empty one.
    const char* name;   // named argument in the script language
    uint8_t valueType;  // ArgValueType: 0 integer, 1 text, 2 raw expression
    uint8_t rangeCode;  // 0-28, checked by the argument routine
};

// One row per command slot; the slot number is the row's index in the table, not a stored field.
struct CommandDeclaration {
    const char* name;                         // command name in scripts and messages
    // Several rows share cmdNothing, cmdEvaluateOnly or the empty name, so slotOfHandler stops the
    // build for those; slotOfHandlerAt picks one by command name instead.
    const char* handler;                      // handler name in the runtime ("" = default handler)
    // Views one of the static constexpr arrays below, or the empty span none.
    std::span<const CommandArgument> arguments;  // index = argument id
};

// The argument lists of the rows below. Argument lists are written in id order; ""
// marks an id that the command does not read (it keeps the following ids in place).
// Commands whose arguments are read by their handler directly (block and loop
// commands, the assignment, message text records) declare them raw so the argument
// routine leaves their records alone.
namespace catalogueRows {
// Integer argument; the range code defaults to 0, and no row below passes any other.
constexpr CommandArgument I(const char* name, uint8_t range = 0) { return {name, argTypeInteger, range}; }
constexpr CommandArgument S(const char* name) { return {name, argTypeText, 0}; }
// The text and raw helpers take no range code and always store 0.
constexpr CommandArgument R(const char* name) { return {name, argTypeRaw, 0}; }
// An integer with range 0 and an empty name, so no lookup by name can return its id.
inline constexpr CommandArgument unused = {"", argTypeInteger, 0};

// ---- layers, drawing, text style ----
inline constexpr CommandArgument layerArgs[] = {
    unused, S("path"), I("number"), I("visible"), I("opacity"), I("x"), I("y"), I("order"),
    I("saturation"), I("tone"), I("width"), I("height"),
    unused, unused, unused, unused, unused, unused, unused, unused, unused, unused, unused, unused, unused,
    I("textureSlot"), I("texture"), I("directScreen"), I("render"), I("xFine"), I("yFine"),
    I("scaleX"), I("scaleY"), I("yaw"), I("pitch"), I("roll"), I("pivotX"), I("pivotY"),
    I("viewX"), I("viewY"), I("viewZ"), I("saturation2"), I("tone2"), I("effect"), S("companion"),
    I("effectLevel"), I("smooth"), S("file"), S("alias"), S("alphaSource"), unused,
    I("maskLevel"), S("mask"), I("maskNumber"), I("maskSoftness"), I("blendMode"), unused,
    I("user1"), I("user2"),
};
// Ids 0 and 9 are unused; source and the three destinations take ids 1-4 and their numbers ids
// 5-8, so dest2Number is 7. From id 10 on, every argument is an integer except text at id 12.
inline constexpr CommandArgument layerDrawArgs[] = {
    unused, S("source"), S("dest"), S("dest2"), S("dest3"),
    I("sourceNumber"), I("destNumber"), I("dest2Number"), I("dest3Number"), unused,
    I("level"), I("value2"), S("text"), I("left"), I("top"), I("right"), I("bottom"),
    I("width"), I("height"), I("leftFine"), I("topFine"), I("rightFine"), I("bottomFine"),
    I("widthFine"), I("heightFine"),
    I("scaleNearest"), I("scaleBilinear"), I("scaleBicubic"), I("scaleParallel"), I("scaleLanczos"),
    I("rotate"), I("rotateSmooth"), I("saturation"), I("tone"), I("sepia"),
    I("paste"), I("paste2"), I("crossFade"), I("nothing"), I("differenceCopy"), I("equalityCopy"),
    I("crop"), I("margins"), I("brightness"), I("threshold"), I("flip"), I("mirror"), I("mosaic"),
    I("blur"), I("blurHorizontal"), I("blurVertical"), I("blurBox"), I("softShadow"), I("shadowBlur"),
    I("shuffle"), I("waveHorizontal"), I("waveVertical"), I("wave"), I("negative"), I("fill"),
    I("alpha"), I("fillPixel"), I("alphaRamp"), I("swirl"), I("fontSlot"), I("drawText"),
    I("copyWithAttributes"), I("copy"), I("swap"), I("swap2"), I("sprite"), I("capture"),
};
// Path and number keep ids 1 and 2, the same ids they have in layerArgs.
inline constexpr CommandArgument layerDeleteArgs[] = {unused, S("path"), I("number")};
// Ids here do not follow layerArgs: exists takes id 3, so visible moves from 3 to 4 and y from 6
// to 7. Id 9 is unused, and mask is declared integer here though layerArgs declares it text.
inline constexpr CommandArgument layerGetArgs[] = {
    unused, S("path"), I("number"), I("exists"), I("visible"), I("opacity"), I("x"), I("y"),
    I("order"), unused, I("maskLevel"), I("mask"), I("maskSoftness"), I("blendMode"),
    I("width"), I("height"), I("scaleX"), I("scaleY"), I("viewX"), I("viewY"), I("viewZ"),
    I("textureState"), I("windowColour"), I("windowAlpha"), I("windowPixel"), I("pixel"), I("opaqueBox"),
    I("user1"), I("user2"), I("findChild"), I("childCount"), I("childName"), I("childIsSet"), I("start"),
    I("result"), I("pointX"), I("pointY"),
};
// Only faceName, id 3, is text; bold is the last id, 12.
inline constexpr CommandArgument textStyleArgs[] = {
    unused, I("slot"), I("face"), S("faceName"), I("smoothing"), I("colour"), I("secondColour"),
    I("gradient"), I("rotation"), I("drawOver"), I("size"), I("cellHeight"), I("bold"),
};
// Entry takes id 1 where textStyleArgs has slot and face, so each shared field sits one id lower
// here: colour is 4 instead of 5, bold 11 instead of 12. faceName is integer here, id 17 is
// unused, and text at id 18 is the only text argument.
inline constexpr CommandArgument textGetArgs[] = {
    unused, I("entry"), I("faceName"), I("smoothing"), I("colour"), I("secondColour"),
    I("gradient"), I("rotation"), I("drawOver"), I("size"), I("cellHeight"), I("bold"),
    I("fontCount"), I("zero"), I("notJapanese"), I("advance"), I("height"), unused,
    S("text"), I("result"),
};

// ---- windows, input, pacing ----
inline constexpr CommandArgument frameRateArgs[] = {unused, I("fps"), I("frameSkip")};
// The text arguments are caption at id 2 and the four names at ids 22-25; every other id is an
// integer.
inline constexpr CommandArgument windowSetArgs[] = {
    unused, I("window"), S("caption"), I("opacity"), I("visible"), I("x"), I("y"), I("stacking"),
    I("pictureWidth"), I("pictureHeight"), I("displayWidth"), I("displayHeight"),
    I("foreground"), I("maximizeBox"), I("fullscreen"), I("minimize"), I("maximize"),
    I("maximizeMode"), I("minimizeMode"), I("closeMode"), I("flashCount"), I("flashTimeout"),
    S("layerSet"), S("menu"), S("shape"), S("dragLayer"), I("resizable"),
};
// Window keeps id 1, as in windowSetArgs and windowGetArgs.
inline constexpr CommandArgument windowHideArgs[] = {unused, I("window")};
// Every id is an integer, caption included. unused10 is a real name at id 10, so unlike an empty
// entry it can be found by name.
inline constexpr CommandArgument windowGetArgs[] = {
    unused, I("window"), I("result"), I("exists"), I("opacity"), I("visible"), I("active"),
    I("caption"), I("left"), I("top"), I("unused10"), I("pictureWidth"), I("pictureHeight"),
    I("clientWidth"), I("clientHeight"), I("monitor"), I("fullscreen"), I("maximized"), I("minimized"),
};
// Three text arguments at ids 2-4 follow the integer show.
inline constexpr CommandArgument trayIconArgs[] = {unused, I("show"), S("tip"), S("icon"), S("menu")};
// Layer, id 11, is the only text argument; the rest are integers.
inline constexpr CommandArgument mouseCursorArgs[] = {
    unused, I("mode"), I("hideDelay"), I("showOnMove"), I("showOnClick"), I("showOnWheel"),
    I("x"), I("y"), I("cursor"), I("hotX"), I("hotY"), S("layer"),
};
// No leading unused entry: keyboard is id 0, joystick 1 and mouseButtons 2.
inline constexpr CommandArgument inputSwitchesArgs[] = {I("keyboard"), I("joystick"), I("mouseButtons")};

// ---- sound, movies, animations ----
inline constexpr CommandArgument soundChannelArgs[] = {
    unused, S("path"), I("audible"), S("file"), I("play"), I("pause"), I("fade"), I("start"),
    I("loopStart"), I("loopEnd"), I("plays"), I("volume"), I("pan"), I("pitch"), I("reserved"),
};
// Path keeps id 1, matching soundChannelArgs and soundInfoArgs.
inline constexpr CommandArgument soundDeleteArgs[] = {unused, S("path")};
// Query ids differ from soundChannelArgs: volume is id 6 here but 11 there, and file is an integer
// here at id 9 while it is text there.
inline constexpr CommandArgument soundInfoArgs[] = {
    unused, S("path"), I("loaded"), I("audible"), I("playing"), I("paused"), I("volume"), I("pan"),
    I("pitch"), I("file"), I("format"), I("start"), I("loopStart"), I("loopEnd"), I("playLimit"),
    I("passes"), I("position"), I("length"), I("channels"), I("bits"), I("rate"), I("level1"),
    I("level2"), I("decoding"), I("result"),
};
// Layer and file are text at ids 1 and 3; id 4 is unused, so width and height are 5 and 6.
inline constexpr CommandArgument moviePlayArgs[] = {unused, S("layer"), I("number"), S("file"), unused, I("width"), I("height")};
// mpegType, id 5, is the only text argument.
inline constexpr CommandArgument movieGetArgs[] = {unused, I("playing"), I("sample"), I("value3"), I("volume"), S("mpegType"), I("result")};
// Layer, id 1, and timeline, id 13, are the text arguments; the five values run from id 7 to 11.
inline constexpr CommandArgument emoteArgs[] = {
    unused, S("layer"), I("number"), I("param214"), I("param218"), I("param216"), I("apply"),
    I("value1"), I("value2"), I("value3"), I("value4"), I("value5"), I("reset"), S("timeline"),
    I("play"), I("transition"), I("names"), I("values"), I("count"),
};
// File at id 1 is text; the box is x 3, y 4, width 5 and height 6.
inline constexpr CommandArgument videoPlayArgs[] = {unused, S("file"), I("play"), I("x"), I("y"), I("width"), I("height"), I("volume")};
// Compared with videoPlayArgs the box moves down by one id because playing takes id 1: x is 2 here
// and 3 there.
inline constexpr CommandArgument videoGetArgs[] = {
    unused, I("playing"), I("x"), I("y"), I("width"), I("height"), I("volume"), S("mpegType"), I("result"),
};
// Same ids as videoPlayArgs up to 6; id 7 is user here and volume there.
inline constexpr CommandArgument flashOpenArgs[] = {unused, S("file"), I("play"), I("x"), I("y"), I("width"), I("height"), I("user")};
// Position and size take ids 3-6 as in flashOpenArgs; result is the last id, 10.
inline constexpr CommandArgument flashGetArgs[] = {
    unused, I("playing"), I("movane"), I("x"), I("y"), I("width"), I("height"), I("frame"), I("user"),
    I("totalFrames"), I("result"),
};
// Layer and number take ids 1 and 2, as in the other two frame-pack lists.
inline constexpr CommandArgument framePackArgs[] = {unused, S("layer"), I("number"), S("file"), I("frame")};
inline constexpr CommandArgument framePackFreeArgs[] = {unused, S("layer"), I("number")};
// Result is id 3, followed by four integer outputs at ids 4-7.
inline constexpr CommandArgument framePackGetArgs[] = {
    unused, S("layer"), I("number"), I("result"), I("frameCount"), I("valueA"), I("valueB"), I("valueC"),
};

// ---- save data, files, system ----
inline constexpr CommandArgument saveDataArgs[] = {
    unused, S("file"), I("slot"), I("data"), I("variable"), S("layer"), I("layerNumber"),
    I("int1"), I("int2"), I("int3"), I("int4"), I("real1"), I("real2"), I("real3"), I("real4"),
    I("text1"), I("text2"), I("text3"), I("text4"),
};
// Ids 1-6 repeat the first six of saveDataArgs, so file, slot, data, variable, layer and
// layerNumber have the same id whether saving or loading.
inline constexpr CommandArgument loadDataArgs[] = {unused, S("file"), I("slot"), I("data"), I("variable"), S("layer"), I("layerNumber")};
// File is text at id 1 and array an integer at id 2.
inline constexpr CommandArgument readTextArrayArgs[] = {unused, S("file"), I("array")};
inline constexpr CommandArgument countTextFieldsArgs[] = {unused, S("file"), I("count"), I("result")};
// The text arguments are path, destination and folder at ids 1-3, parameters at 9 and layer at 11;
// the format flags bmp to webp take ids 13-16.
inline constexpr CommandArgument fileOperationArgs[] = {
    unused, S("path"), S("destination"), S("folder"), I("makeFolder"), I("copy"), I("delete"),
    I("open"), I("run"), S("parameters"), I("quality"), S("layer"), I("layerNumber"),
    I("bmp"), I("png"), I("jpeg"), I("webp"), I("cachePicture"), I("cacheSound"),
};
// Four text arguments at ids 1-4 come before the integer outputs; result is id 8.
inline constexpr CommandArgument fileQueryArgs[] = {
    unused, S("path"), S("dataFile"), S("picture"), S("sound"), I("exists"), I("size"),
    I("executable"), I("result"),
};
// All integers; the four timers take ids 5-8.
inline constexpr CommandArgument engineSettingsArgs[] = {
    unused, I("screenSaverBlock"), I("runWhileInactive"), I("width"), I("height"),
    I("timer1"), I("timer2"), I("timer3"), I("timer4"),
};
// All integers, text included; result is id 6.
inline constexpr CommandArgument commandLineArgArgs[] = {unused, I("text"), I("count"), I("number"), I("startFlag"), I("index"), I("result")};
// Sixteen unused entries fill ids 7-22 so that text1-text3 sit at ids 23-25; removing any of them
// would renumber those three.
inline constexpr CommandArgument systemArgs[] = {
    unused, I("command"), I("result"), I("int1"), I("int2"), I("int3"), I("int4"),
    unused, unused, unused, unused, unused, unused, unused, unused, unused, unused, unused, unused,
    unused, unused, unused, unused, S("text1"), S("text2"), S("text3"),
};
// Set and get both take id 1 in their lists, and the text or variable takes id 2.
inline constexpr CommandArgument clipboardSetArgs[] = {unused, I("set"), S("text")};
inline constexpr CommandArgument clipboardGetArgs[] = {unused, I("get"), I("variable")};
// Seven unused entries hold ids 3-9 and one holds id 13, so initial lands on id 10 and okCancel on
// 14; skip is the last id, 21.
inline constexpr CommandArgument messageBoxArgs[] = {
    unused, S("caption"), S("text"), unused, unused, unused, unused, unused, unused, unused,
    S("initial"), I("input"), I("button"), unused, I("okCancel"), I("yesNo"), I("yesNoCancel"),
    I("inputBox"), I("maxLength"), I("defaultButton"), I("icon"), I("skip"),
};
// Key and value are text at ids 1 and 2; result is id 3.
inline constexpr CommandArgument registryReadArgs[] = {unused, S("key"), S("value"), I("result")};
// Restart is id 1; id 0 is unused.
inline constexpr CommandArgument quitArgs[] = {unused, I("restart")};

// ---- variables ----
inline constexpr CommandArgument variableCreateArgs[] = {I("variable"), I("value")};
// Value is raw here, where variableCreateArgs declares it integer and stringVariableCreateArgs
// declares it text; all three lists start with the variable at id 0.
inline constexpr CommandArgument realVariableCreateArgs[] = {I("variable"), R("value")};
inline constexpr CommandArgument stringVariableCreateArgs[] = {I("variable"), S("value")};
// Both ids are raw: target 0, value 1.
inline constexpr CommandArgument letArgs[] = {R("target"), R("value")};
// Id 12 is read both as the narrow-character conversion and as the resize.
inline constexpr CommandArgument arrayArgs[] = {
    I("variable"), I("second"), I("remove"), I("substring"), I("position"), I("count"), unused,
    I("upper"), I("upperWide"), I("lower"), I("lowerWide"), I("toWide"), I("resize"),
    I("insert"), I("erase"), I("reset"),
    I("resetInt1"), I("resetInt2"), I("resetInt3"), I("resetInt4"),
    I("resetReal1"), I("resetReal2"), I("resetReal3"), I("resetReal4"),
    I("resetText1"), I("resetText2"), I("resetText3"), I("resetText4"),
};
// The three find values sit one per type at ids 17-19 (findInt integer, findReal raw, findText
// text); the eight dimension sizes take ids 5-12.
inline constexpr CommandArgument variableInfoArgs[] = {
    I("variable"), I("result"), I("type"), I("charWidth"), I("dimensions"),
    I("dim1"), I("dim2"), I("dim3"), I("dim4"), I("dim5"), I("dim6"), I("dim7"), I("dim8"),
    I("length"), I("find"), I("findNext"), I("charCode"), I("findInt"), R("findReal"), S("findText"),
    I("from"), I("to"),
};
// Each funcN name equals its id (func4 is 4, func18 is 18); x and y at ids 1 and 2 are raw, and
// text at id 3 is the only text argument.
inline constexpr CommandArgument mathArgs[] = {
    I("result"), R("x"), R("y"), S("text"),
    I("func4"), I("func5"), I("func6"), I("func7"), I("func8"), I("func9"), I("func10"), I("func11"),
    I("func12"), I("func13"), I("value"), I("abs"), I("func16"), I("func17"), I("func18"),
    I("pow"), I("random"), I("crc32"), I("calc"),
};
inline constexpr CommandArgument parameterComputeArgs[] = {I("source"), I("destination")};

// ---- control flow and tasks ----
inline constexpr CommandArgument jumpArgs[] = {R("label")};
// Label is text at id 0; sixteen integers take ids 1-16, sixteen raw reals 17-32 and sixteen texts
// 33-48, 49 ids in all.
inline constexpr CommandArgument callArgs[] = {
    S("label"),
    I("int1"), I("int2"), I("int3"), I("int4"), I("int5"), I("int6"),
    I("int7"), I("int8"), I("int9"), I("int10"), I("int11"), I("int12"),
    I("int13"), I("int14"), I("int15"), I("int16"), R("real1"), R("real2"),
    R("real3"), R("real4"), R("real5"), R("real6"), R("real7"), R("real8"),
    R("real9"), R("real10"), R("real11"), R("real12"), R("real13"), R("real14"),
    R("real15"), R("real16"), S("text1"), S("text2"), S("text3"), S("text4"),
    S("text5"), S("text6"), S("text7"), S("text8"), S("text9"), S("text10"),
    S("text11"), S("text12"), S("text13"), S("text14"), S("text15"), S("text16"),
};
// The call list without its label, so every value sits one id lower: int1 is id 0, real1 is 16 and
// text1 is 32.
inline constexpr CommandArgument returnArgs[] = {
    I("int1"), I("int2"), I("int3"), I("int4"), I("int5"), I("int6"),
    I("int7"), I("int8"), I("int9"), I("int10"), I("int11"), I("int12"),
    I("int13"), I("int14"), I("int15"), I("int16"), R("real1"), R("real2"),
    R("real3"), R("real4"), R("real5"), R("real6"), R("real7"), R("real8"),
    R("real9"), R("real10"), R("real11"), R("real12"), R("real13"), R("real14"),
    R("real15"), R("real16"), S("text1"), S("text2"), S("text3"), S("text4"),
    S("text5"), S("text6"), S("text7"), S("text8"), S("text9"), S("text10"),
    S("text11"), S("text12"), S("text13"), S("text14"), S("text15"), S("text16"),
};
// Condition is id 0, elseTarget 1 and endTarget 2, all raw.
inline constexpr CommandArgument ifArgs[] = {R("condition"), R("elseTarget"), R("endTarget")};
inline constexpr CommandArgument elseIfArgs[] = {R("condition"), R("nextTarget")};
// Count and endTarget are ids 0 and 1, both raw, unlike countArgs whose count is an integer.
inline constexpr CommandArgument loopArgs[] = {R("count"), R("endTarget")};
// Shared by blockExit, blockRepeat, loopBreak and loopContinue (slots 46, 47, 56, 57); changing it
// changes all four.
inline constexpr CommandArgument countArgs[] = {I("count")};
inline constexpr CommandArgument labelQueryArgs[] = {S("label"), I("result"), I("query")};
// Frames at id 0 and milliseconds at id 1, both integers.
inline constexpr CommandArgument waitArgs[] = {I("frames"), I("milliseconds")};
// Ten integers at ids 4-13 and ten reals at 14-23, all declared integer, then ten unused entries
// for ids 24-33, so that label is 34, state 35 and restart 37.
inline constexpr CommandArgument taskArgs[] = {
    S("name"), I("enabledA"), I("enabledB"), I("order"),
    I("int1"), I("int2"), I("int3"), I("int4"), I("int5"), I("int6"), I("int7"), I("int8"), I("int9"), I("int10"),
    I("real1"), I("real2"), I("real3"), I("real4"), I("real5"), I("real6"), I("real7"), I("real8"), I("real9"), I("real10"),
    unused, unused, unused, unused, unused, unused, unused, unused, unused, unused,
    S("label"), S("state"), unused, I("restart"),
};
// Name keeps id 0, as in taskArgs and taskQueryArgs.
inline constexpr CommandArgument taskEndArgs[] = {S("name")};
// Ids 14 and 15 are unused, so the depths take 16-18 and state is 19; only name is text.
inline constexpr CommandArgument taskQueryArgs[] = {
    S("name"), I("result"), I("exists"), I("enabledA"), I("enabledB"), I("order"), I("scriptFile"),
    I("scriptNo"), I("line"), I("callerFile"), I("callerScriptNo"), I("callerLine"),
    I("textPosA"), I("textPosB"), unused, unused, I("blockDepth"), I("callDepth"), I("loopDepth"),
    I("state"),
};

// ---- text buffer, menus ----
inline constexpr CommandArgument textArgs[] = {R("text")};
inline constexpr CommandArgument textValueArgs[] = {R("value")};
inline constexpr CommandArgument textEndArgs[] = {R("position")};
// Unlike readTextArrayArgs, no unused entry leads the list: file is id 0 here but id 1 there.
inline constexpr CommandArgument readTextFileArgs[] = {S("file"), I("array"), I("reset")};
// Path and caption are text at ids 0 and 1; commandId is the last id, 6.
inline constexpr CommandArgument menuItemArgs[] = {
    S("path"), S("caption"), I("order"), I("visible"), I("enabled"), I("checked"), I("commandId"),
};
inline constexpr CommandArgument menuShowArgs[] = {S("path"), I("show")};
inline constexpr CommandArgument menuDeleteArgs[] = {S("path")};
// Result takes id 0, so path is id 1 here while it is id 0 in the other three menu lists; caption
// is declared integer here.
inline constexpr CommandArgument menuQueryArgs[] = {
    I("result"), S("path"), I("caption"), I("exists"), I("order"), I("visible"), I("enabled"),
    I("checked"), I("commandId"),
};

// ---- the machine itself ----
// Ids 0-2 are not read; id k + 2 sets the option byte of slot k.
inline constexpr CommandArgument setCommandOptionsArgs[] = {
    unused, unused, unused,
    I("option1"), I("option2"), I("option3"), I("option4"), I("option5"), I("option6"), I("option7"), I("option8"),
    I("option9"), I("option10"), I("option11"), I("option12"), I("option13"), I("option14"), I("option15"), I("option16"),
    I("option17"), I("option18"), I("option19"), I("option20"), I("option21"), I("option22"), I("option23"), I("option24"),
    I("option25"), I("option26"), I("option27"), I("option28"), I("option29"), I("option30"), I("option31"), I("option32"),
    I("option33"), I("option34"), I("option35"), I("option36"), I("option37"), I("option38"), I("option39"), I("option40"),
    I("option41"), I("option42"), I("option43"), I("option44"), I("option45"), I("option46"), I("option47"), I("option48"),
    I("option49"), I("option50"), I("option51"), I("option52"), I("option53"), I("option54"), I("option55"), I("option56"),
    I("option57"), I("option58"), I("option59"), I("option60"), I("option61"), I("option62"), I("option63"), I("option64"),
    I("option65"), I("option66"), I("option67"), I("option68"), I("option69"), I("option70"), I("option71"), I("option72"),
    I("option73"), I("option74"), I("option75"), I("option76"), I("option77"), I("option78"), I("option79"), I("option80"),
    I("option81"), I("option82"), I("option83"), I("option84"), I("option85"), I("option86"), I("option87"), I("option88"),
    I("option89"), I("option90"), I("option91"), I("option92"), I("option93"), I("option94"), I("option95"), I("option96"),
    I("option97"), I("option98"), I("option99"), I("option100"), I("option101"), I("option102"), I("option103"), I("option104"),
    I("option105"), I("option106"), I("option107"), I("option108"), I("option109"), I("option110"), I("option111"), I("option112"),
    I("option113"), I("option114"), I("option115"), I("option116"), I("option117"), I("option118"), I("option119"), I("option120"),
    I("option121"),
};

// An empty span shared by every row without arguments; argument lookups on such a slot find
// nothing.
inline constexpr std::span<const CommandArgument> none;
// Seven rows are bound to cmdNothing (0, 9, 77, 80, 82, 83, 84), so that handler can only be
// looked up through slotOfHandlerAt.
constexpr CommandDeclaration nothing(const char* name) { return {name, "cmdNothing", none}; }
// Eight rows share cmdEvaluateOnly (15, 66, 67, 68, 76, 88, 99, 101).
constexpr CommandDeclaration evaluateOnly(const char* name) { return {name, "cmdEvaluateOnly", none}; }
// An empty handler name; a lookup by handler "" would match every reserved row and stop the build.
constexpr CommandDeclaration unassigned(const char* name) { return {name, "", none}; }

// Rows go in slot order, and the slot comments only label positions, so moving a row silently
// changes its slot.
inline constexpr std::array<CommandDeclaration, commandSlotCount> table = {{
    /*   0 */ nothing("nop"),
    /*   1 */ {"layer", "cmdLayer", layerArgs},
    /*   2 */ {"draw", "cmdLayerDraw", layerDrawArgs},
    /*   3 */ {"layerDelete", "cmdLayerDelete", layerDeleteArgs},
    /*   4 */ {"layerGet", "cmdLayerGet", layerGetArgs},
    /*   5 */ {"clipboardSet", "cmdClipboardSetText", clipboardSetArgs},
    /*   6 */ {"clipboardGet", "cmdClipboardGetText", clipboardGetArgs},
    /*   7 */ {"readTextArray", "cmdReadTextArray", readTextArrayArgs},
    /*   8 */ {"countTextFields", "cmdCountTextFields", countTextFieldsArgs},
    /*   9 */ nothing("nop9"),
    /*  10 */ {"messageBox", "cmdMessageBox", messageBoxArgs},
    /*  11 */ {"elseIf", "cmdElseIf", elseIfArgs},
    /*  12 */ {"emote", "cmdEmote", emoteArgs},
    /*  13 */ {"quit", "cmdQuit", quitArgs},
    /*  14 */ {"commandOptions", "cmdSetCommandOptions", setCommandOptionsArgs},
    /*  15 */ evaluateOnly("evaluate15"),
    /*  16 */ unassigned("reserved16"),
    /*  17 */ unassigned("reserved17"),
    /*  18 */ unassigned("reserved18"),
    /*  19 */ unassigned("reserved19"),
    /*  20 */ {"fileOperation", "cmdFileOperation", fileOperationArgs},
    /*  21 */ {"fileQuery", "cmdFileQuery", fileQueryArgs},
    /*  22 */ {"flashOpen", "cmdFlashOpen", flashOpenArgs},
    /*  23 */ {"flashClose", "cmdFlashClose", none},
    /*  24 */ {"flashGet", "cmdFlashGet", flashGetArgs},
    /*  25 */ {"realVariable", "cmdRealVariableCreate", realVariableCreateArgs},
    /*  26 */ {"textStyle", "cmdTextStyle", textStyleArgs},
    /*  27 */ {"textGet", "cmdTextGet", textGetArgs},
    /*  28 */ {"frameRate", "cmdFrameRate", frameRateArgs},
    /*  29 */ unassigned("reserved29"),
    /*  30 */ unassigned("reserved30"),
    /*  31 */ unassigned("reserved31"),
    /*  32 */ unassigned("reserved32"),
    /*  33 */ unassigned("reserved33"),
    /*  34 */ unassigned("reserved34"),
    /*  35 */ unassigned("reserved35"),
    /*  36 */ unassigned("reserved36"),
    /*  37 */ unassigned("reserved37"),
    /*  38 */ unassigned("reserved38"),
    /*  39 */ unassigned("reserved39"),
    /*  40 */ unassigned("reserved40"),
    /*  41 */ unassigned("reserved41"),
    /*  42 */ {"jump", "cmdJump", jumpArgs},
    /*  43 */ {"call", "cmdCall", callArgs},
    /*  44 */ {"if", "cmdIf", ifArgs},
    /*  45 */ {"else", "cmdElse", none},
    /*  46 */ {"blockExit", "cmdBlockExit", countArgs},
    /*  47 */ {"blockRepeat", "cmdBlockRepeat", countArgs},
    /*  48 */ {"blockEnd", "cmdBlockEnd", none},
    /*  49 */ {"inputSwitches", "cmdInputSwitches", inputSwitchesArgs},
    /*  50 */ {"variable", "cmdVariableCreate", variableCreateArgs},
    /*  51 */ {"pass", "cmdPass", none},
    /*  52 */ {"labelQuery", "cmdLabelQuery", labelQueryArgs},
    /*  53 */ {"let", "cmdLet", letArgs},
    /*  54 */ {"loadData", "cmdLoadData", loadDataArgs},
    /*  55 */ {"loop", "cmdLoop", loopArgs},
    /*  56 */ {"loopBreak", "cmdLoopBreak", countArgs},
    /*  57 */ {"loopContinue", "cmdLoopContinue", countArgs},
    /*  58 */ {"loopEnd", "cmdLoopEnd", none},
    /*  59 */ unassigned("reserved59"),
    /*  60 */ {"math", "cmdMath", mathArgs},
    /*  61 */ {"parameterCompute", "cmdParameterCompute", parameterComputeArgs},
    /*  62 */ {"menuItem", "cmdMenuItem", menuItemArgs},
    /*  63 */ {"menuShow", "cmdMenuShow", menuShowArgs},
    /*  64 */ {"menuDelete", "cmdMenuDelete", menuDeleteArgs},
    /*  65 */ {"menuQuery", "cmdMenuQuery", menuQueryArgs},
    /*  66 */ evaluateOnly("evaluate66"),
    /*  67 */ evaluateOnly("evaluate67"),
    /*  68 */ evaluateOnly("evaluate68"),
    /*  69 */ {"mouseCursor", "cmdMouseCursor", mouseCursorArgs},
    /*  70 */ {"videoPlay", "cmdVideoPlay", videoPlayArgs},
    /*  71 */ {"videoStop", "cmdVideoStop", none},
    /*  72 */ {"videoGet", "cmdVideoGet", videoGetArgs},
    /*  73 */ {"moviePlay", "cmdMoviePlay", moviePlayArgs},
    /*  74 */ {"movieStop", "cmdMovieStop", none},
    /*  75 */ {"movieGet", "cmdMovieGet", movieGetArgs},
    /*  76 */ evaluateOnly("movieReserved"),
    /*  77 */ nothing("nop77"),
    /*  78 */ {"registryRead", "cmdRegistryRead", registryReadArgs},
    /*  79 */ {"return", "cmdReturn", returnArgs},
    /*  80 */ nothing("nop80"),
    /*  81 */ {"textEnd", "cmdTextEnd", textEndArgs},
    /*  82 */ nothing("nop82"),
    /*  83 */ nothing("nop83"),
    /*  84 */ nothing("nop84"),
    /*  85 */ unassigned("reserved85"),
    /*  86 */ {"saveData", "cmdSaveData", saveDataArgs},
    /*  87 */ {"discardPendingData", "cmdDataDiscardPending", none},
    /*  88 */ evaluateOnly("evaluate88"),
    /*  89 */ {"sound", "cmdSoundChannel", soundChannelArgs},
    /*  90 */ {"soundDelete", "cmdSoundDelete", soundDeleteArgs},
    /*  91 */ {"soundInfo", "cmdSoundInfo", soundInfoArgs},
    /*  92 */ {"stringVariable", "cmdStringVariableCreate", stringVariableCreateArgs},
    /*  93 */ {"engineSettings", "cmdEngineSettings", engineSettingsArgs},
    /*  94 */ {"commandLineArg", "cmdCommandLineArg", commandLineArgArgs},
    /*  95 */ {"task", "cmdTask", taskArgs},
    /*  96 */ {"taskEnd", "cmdTaskEnd", taskEndArgs},
    /*  97 */ {"taskQuery", "cmdTaskQuery", taskQueryArgs},
    /*  98 */ {"readTextFile", "cmdReadTextFile", readTextFileArgs},
    /*  99 */ evaluateOnly("evaluate99"),
    /* 100 */ {"trayIcon", "cmdTrayIcon", trayIconArgs},
    /* 101 */ evaluateOnly("evaluate101"),
    /* 102 */ {"array", "cmdArray", arrayArgs},
    /* 103 */ {"variableInfo", "cmdVariableInfo", variableInfoArgs},
    /* 104 */ {"wait", "cmdWait", waitArgs},
    /* 105 */ {"window", "cmdWindowSet", windowSetArgs},
    /* 106 */ {"windowHide", "cmdWindowHide", windowHideArgs},
    /* 107 */ {"windowGet", "cmdWindowGet", windowGetArgs},
    /* 108 */ {"text", "cmdText", textArgs},
    /* 109 */ {"framePack", "cmdFramePack", framePackArgs},
    /* 110 */ {"framePackFree", "cmdFramePackFree", framePackFreeArgs},
    /* 111 */ {"framePackGet", "cmdFramePackGet", framePackGetArgs},
    /* 112 */ {"textValue", "cmdTextValue", textValueArgs},
    /* 113 */ unassigned("reserved113"),
    /* 114 */ unassigned("reserved114"),
    /* 115 */ unassigned("reserved115"),
    /* 116 */ {"system", "cmdSystem", systemArgs},
    /* 117 */ unassigned("reserved117"),
    /* 118 */ unassigned("reserved118"),
    /* 119 */ unassigned("reserved119"),
    /* 120 */ unassigned("reserved120"),
}};
// Checked apart from commandSlotCount, so changing that constant alone also stops the build.
static_assert(table.size() == 121, "one declaration per command slot");
// Three unread ids plus one option per slot: option1 is id 3 and option121 is id 123, 124 entries
// in all.
static_assert(std::size(setCommandOptionsArgs) == 124, "option ids 3..123 cover slots 1..121");
// 49 is the label plus 16 integers, 16 reals and 16 texts; return has no label, so 48.
static_assert(std::size(callArgs) == 49 && std::size(returnArgs) == 48, "16 values of each type");
}  // namespace catalogueRows

// Index = command slot. Known at compile time, so that code names slots and arguments
// by the names below (formats/command_slots.h) and the build stops on a name that is
// not in the table.
inline constexpr const std::array<CommandDeclaration, commandSlotCount>& commandCatalogue = catalogueRows::table;

// The texts mvc.mbn carries for the C run-time error numbers 0-36.
extern const std::array<const char*, commandCatalogueErrorTextCount> runtimeErrorTexts;

// The 256-byte table at the end of mvc.mbn (the runtime keeps it, never consults it).
extern const std::array<uint8_t, commandCatalogueTailTableSize> commandCatalogueTailTable;

// Slot of the command with this name (ASCII case ignored), or -1.
int commandSlotByName(const char* name);
// Id of the named argument of a slot (ASCII case ignored), or -1.
int commandArgumentByName(int slot, const char* name);

// ---- lookups at compile time ----
// Each stops the build on a name the catalogue does not have: the compiler reports a
// call to the function named after the fault. Names match exactly (no case folding).
namespace catalogueFaults {
// Declared without a body and not constexpr: a consteval lookup that reaches one of these calls is
// not a constant expression, so the build stops there, while a lookup that never reaches one is
// unaffected.
void noCommandOfThisName();
void noHandlerOfThisName();
// Reached when a second row names the same handler, such as cmdNothing at slot 9 after slot 0.
void handlerServesSeveralSlots();
void noArgumentOfThisName();
void noSuchSlot();
}  // namespace catalogueFaults

// Null-tolerant equality; an empty row name equals only an empty wanted name.
consteval bool catalogueNameIs(const char* name, std::string_view wanted)
{
    return name && std::string_view(name) == wanted;
}

// Slot of the command called name.
consteval int slotOf(std::string_view name)
{
    // Linear scan in slot order that returns the first exact match: "layer" gives 1, while "Layer"
    // reaches the fault.
    for (size_t slot = 0; slot < commandCatalogue.size(); ++slot)
        if (catalogueNameIs(commandCatalogue[slot].name, name))
            return int(slot);
    catalogueFaults::noCommandOfThisName();
    // Only satisfies the return type; constant evaluation has already failed at the call above.
    return -1;
}

// Slot of the one command whose handler is called handler.
consteval int slotOfHandler(std::string_view handler)
{
    // Scans every row rather than stopping at the first match, so a second match is caught:
    // "cmdLayer" yields 1, while "cmdNothing" matches slot 0 and then faults at slot 9.
    int found = -1;
    for (size_t slot = 0; slot < commandCatalogue.size(); ++slot) {
        if (!catalogueNameIs(commandCatalogue[slot].handler, handler))
            continue;
        if (found >= 0)
            catalogueFaults::handlerServesSeveralSlots();
        found = int(slot);
    }
    // No row names this handler.
    if (found < 0)
        catalogueFaults::noHandlerOfThisName();
    return found;
}

// Slot of the command called name, whose handler must be called handler (for handlers
// that serve several slots).
consteval int slotOfHandlerAt(std::string_view name, std::string_view handler)
{
    // Already fails for an unknown command; then the row's handler must match, so ("nop9",
    // "cmdNothing") gives 9 and ("nop9", "cmdLayer") faults.
    int slot = slotOf(name);
    if (!catalogueNameIs(commandCatalogue[size_t(slot)].handler, handler))
        catalogueFaults::noHandlerOfThisName();
    return slot;
}

// Id of the argument called name of a slot.
consteval int argOf(int slot, std::string_view name)
{
    // Checked first, since the index below needs a slot from 0 to commandSlotCount - 1.
    if (slot < 0 || slot >= commandSlotCount)
        catalogueFaults::noSuchSlot();
    const auto& arguments = commandCatalogue[size_t(slot)].arguments;
    for (size_t id = 0; id < arguments.size(); ++id)
        if (!name.empty() && catalogueNameIs(arguments[id].name, name))
            return int(id);
    // Also reached for a name that exists only in another slot's list.
    catalogueFaults::noArgumentOfThisName();
    return -1;
}
