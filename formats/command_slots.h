// Every command slot the code names, each looked up by its command's name in the
// catalogue at compile time: the number is written once, in the catalogue's order.
// A name spelled wrong stops the build.
#pragma once
#include <cstdint>

#include "formats/command_catalogue.h"

constexpr int slotLayer = slotOf("layer");
constexpr int slotDraw = slotOf("draw");
constexpr int slotLayerDelete = slotOf("layerDelete");
constexpr int slotLayerGet = slotOf("layerGet");
constexpr int slotClipboardSet = slotOf("clipboardSet");
constexpr int slotClipboardGet = slotOf("clipboardGet");
constexpr int slotReadTextArray = slotOf("readTextArray");
constexpr int slotCountTextFields = slotOf("countTextFields");
constexpr int slotMessageBox = slotOf("messageBox");
constexpr int slotElseIf = slotOf("elseIf");
constexpr int slotEmote = slotOf("emote");
constexpr int slotQuit = slotOf("quit");
constexpr int slotCommandOptions = slotOf("commandOptions");
constexpr int slotFileOperation = slotOf("fileOperation");
constexpr int slotFileQuery = slotOf("fileQuery");
constexpr int slotFlashOpen = slotOf("flashOpen");
constexpr int slotFlashClose = slotOf("flashClose");
constexpr int slotFlashGet = slotOf("flashGet");
constexpr int slotRealVariable = slotOf("realVariable");
constexpr int slotTextStyle = slotOf("textStyle");
constexpr int slotTextGet = slotOf("textGet");
constexpr int slotFrameRate = slotOf("frameRate");
constexpr int slotJump = slotOf("jump");
constexpr int slotCall = slotOf("call");
constexpr int slotIf = slotOf("if");
constexpr int slotElse = slotOf("else");
constexpr int slotBlockExit = slotOf("blockExit");
constexpr int slotBlockRepeat = slotOf("blockRepeat");
constexpr int slotBlockEnd = slotOf("blockEnd");
constexpr int slotInputSwitches = slotOf("inputSwitches");
constexpr int slotVariable = slotOf("variable");
constexpr int slotPass = slotOf("pass");
constexpr int slotLabelQuery = slotOf("labelQuery");
constexpr int slotLet = slotOf("let");
constexpr int slotLoadData = slotOf("loadData");
constexpr int slotLoop = slotOf("loop");
constexpr int slotLoopBreak = slotOf("loopBreak");
constexpr int slotLoopContinue = slotOf("loopContinue");
constexpr int slotLoopEnd = slotOf("loopEnd");
constexpr int slotMath = slotOf("math");
constexpr int slotParameterCompute = slotOf("parameterCompute");
constexpr int slotMenuItem = slotOf("menuItem");
constexpr int slotMenuShow = slotOf("menuShow");
constexpr int slotMenuDelete = slotOf("menuDelete");
constexpr int slotMenuQuery = slotOf("menuQuery");
constexpr int slotMouseCursor = slotOf("mouseCursor");
constexpr int slotVideoPlay = slotOf("videoPlay");
constexpr int slotVideoStop = slotOf("videoStop");
constexpr int slotVideoGet = slotOf("videoGet");
constexpr int slotMoviePlay = slotOf("moviePlay");
constexpr int slotMovieStop = slotOf("movieStop");
constexpr int slotMovieGet = slotOf("movieGet");
constexpr int slotRegistryRead = slotOf("registryRead");
constexpr int slotReturn = slotOf("return");
constexpr int slotTextEnd = slotOf("textEnd");
constexpr int slotSaveData = slotOf("saveData");
constexpr int slotDiscardPendingData = slotOf("discardPendingData");
constexpr int slotSound = slotOf("sound");
constexpr int slotSoundDelete = slotOf("soundDelete");
constexpr int slotSoundInfo = slotOf("soundInfo");
constexpr int slotStringVariable = slotOf("stringVariable");
constexpr int slotEngineSettings = slotOf("engineSettings");
constexpr int slotCommandLineArg = slotOf("commandLineArg");
constexpr int slotTask = slotOf("task");
constexpr int slotTaskEnd = slotOf("taskEnd");
constexpr int slotTaskQuery = slotOf("taskQuery");
constexpr int slotReadTextFile = slotOf("readTextFile");
constexpr int slotTrayIcon = slotOf("trayIcon");
constexpr int slotArray = slotOf("array");
constexpr int slotVariableInfo = slotOf("variableInfo");
constexpr int slotWait = slotOf("wait");
constexpr int slotWindow = slotOf("window");
constexpr int slotWindowHide = slotOf("windowHide");
constexpr int slotWindowGet = slotOf("windowGet");
constexpr int slotText = slotOf("text");
constexpr int slotFramePack = slotOf("framePack");
constexpr int slotFramePackFree = slotOf("framePackFree");
constexpr int slotFramePackGet = slotOf("framePackGet");
constexpr int slotTextValue = slotOf("textValue");
constexpr int slotSystem = slotOf("system");

// The machine does not compare pc with the instruction count, so a script's last
// instruction must never go on to the next one: a label jump, the jump at the end of
// a true branch, a return, or ending the current task (task end without a name).
// The runtime refuses a script that ends otherwise.
constexpr bool instructionNeverContinues(uint8_t slot, uint8_t argCount)
{
    return slot == slotJump || slot == slotElse || slot == slotReturn || (slot == slotTaskEnd && argCount == 0);
}

// Argument records whose length field is not an expression length: the branch and
// end targets of the block commands (records 2 and 3, counted from 1) and the
// message position of the text end command (record 1). Their offsets are not
// expression offsets either; nothing evaluates them.
constexpr bool argumentRecordHoldsTarget(uint8_t slot, unsigned record)
{
    switch (slot) {
    case slotIf: return record == 2 || record == 3;
    case slotElseIf:
    case slotLoop: return record == 2;
    case slotTextEnd: return record == 1;
    default: return false;
    }
}
