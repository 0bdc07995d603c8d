// The SDL game-controller pad driver. A device with a controller mapping is read
// through the mapping; any other joystick by its axes 0/1, hat 0 and buttons in order.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pads.h"

namespace {

// One pad number; slots holds all sixteen, and a slot's index is the pad number the wrappers use.
struct PadSlot {
    bool used = false;  // the number is taken (the pad may be unplugged)
    // open means a device is attached to this slot now; instance is then its SDL instance id, and
    // -1 otherwise.
    bool open = false;
    SDL_JoystickID instance = -1;
    // Kept after unplugging, so a device with the same GUID can claim this number again.
    SDL_JoystickGUID guid{};
    // Set only for devices with a controller mapping; joystick is then the controller's own
    // joystick, not opened separately.
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
};

PadSlot slots[hostPadLimit];
int deadZoneValue = 8000;
// Set by a successful sdlStart; while it is false, hot-plug events are ignored and the subsystem
// is not shut down.
bool started = false;

void loadUserMappings()
{
    // An empty XDG_CONFIG_HOME counts as unset and falls back to $HOME/.config; with neither set,
    // no user mappings are loaded.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && *config)
        folder = config;
    else if (const char* home = std::getenv("HOME"))
        folder = std::string(home) + "/.config";
    else
        return;
    std::string path = folder + "/movane/gamecontrollerdb.txt";
    SDL_GameControllerAddMappingsFromFile(path.c_str());  // a missing file is no error
}

bool sameGuid(const SDL_JoystickGUID& a, const SDL_JoystickGUID& b) { return std::memcmp(a.data, b.data, sizeof a.data) == 0; }

void openDevice(int deviceIndex)
{
    SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(deviceIndex);
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A device already open is ignored, so a device announced twice keeps one slot.
    for (const PadSlot& s : slots)
        if (s.open && s.instance == instance)
            return;
    // A pad plugged back in takes its old number; a new one the next free number.
    int chosen = -1;
    // There are two passes: first a numbered but closed slot with the same GUID, then the lowest
    // never-used slot; with all sixteen numbers taken, the device gets none.
    for (int i = 0; i < hostPadLimit && chosen < 0; ++i)
        if (slots[i].used && !slots[i].open && sameGuid(slots[i].guid, guid))
            chosen = i;
    for (int i = 0; i < hostPadLimit && chosen < 0; ++i)
        if (!slots[i].used)
            chosen = i;
    if (chosen < 0)
        return;
    PadSlot& s = slots[chosen];
    if (SDL_IsGameController(deviceIndex)) {
        s.controller = SDL_GameControllerOpen(deviceIndex);
        s.joystick = s.controller ? SDL_GameControllerGetJoystick(s.controller) : nullptr;
    } else {
        s.joystick = SDL_JoystickOpen(deviceIndex);
    }
    // On a failed open the slot is left as it was, so a reclaimed number stays reserved and a free
    // one stays free.
    if (!s.joystick)
        return;
    s.used = s.open = true;
    s.instance = instance;
    s.guid = guid;
}

void closeSlot(PadSlot& s)
{
    // The controller owns its joystick, so only one of the two is closed.
    if (s.controller)
        SDL_GameControllerClose(s.controller);
    else if (s.joystick)
        SDL_JoystickClose(s.joystick);
    s.controller = nullptr;
    s.joystick = nullptr;
    s.open = false;
    s.instance = -1;
}

int sdlStart(int deadZone)
{
    deadZoneValue = deadZone < 0 ? 0 : deadZone;
    // Lets pads report while the window lacks focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return -1;
    started = true;
    // User mappings are added before the devices are enumerated, so SDL_IsGameController already
    // sees them.
    loadUserMappings();
    int devices = SDL_NumJoysticks();
    for (int i = 0; i < devices; ++i)
        openDevice(i);
    return 0;
}

int sdlCount()
{
    int n = 0;
    // Counts numbered slots, including pads now unplugged, since their numbers stay reserved.
    for (const PadSlot& s : slots)
        n += s.used ? 1 : 0;
    return n;
}

// These fill bits 0-10 in this order, then the two triggers take bits 11 and 12, then laterButtons
// take bits 13-18.
constexpr SDL_GameControllerButton buttonOrder[] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_GUIDE,
};
constexpr SDL_GameControllerButton laterButtons[] = {
    SDL_CONTROLLER_BUTTON_MISC1, SDL_CONTROLLER_BUTTON_PADDLE1, SDL_CONTROLLER_BUTTON_PADDLE2,
    SDL_CONTROLLER_BUTTON_PADDLE3, SDL_CONTROLLER_BUTTON_PADDLE4, SDL_CONTROLLER_BUTTON_TOUCHPAD,
};
// Trigger axes run 0..32767, so a trigger counts as pressed only above 16384, about half-way.
constexpr int16_t triggerHalfWay = 16384;

void readController(SDL_GameController* c, HostPadPosition& out)
{
    out.x = hostPadAxisPosition(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX), deadZoneValue);
    out.y = hostPadAxisPosition(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY), deadZoneValue);
    // The d-pad overrides the stick on its axis; with up and down both held, down wins because it
    // is checked later.
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP))
        out.y = 0;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN))
        out.y = 65535;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT))
        out.x = 0;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT))
        out.x = 65535;
    uint32_t bits = 0;
    int bit = 0;
    for (SDL_GameControllerButton b : buttonOrder)
        bits |= uint32_t(SDL_GameControllerGetButton(c, b) ? 1 : 0) << bit++;
    bits |= uint32_t(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > triggerHalfWay) << bit++;
    bits |= uint32_t(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > triggerHalfWay) << bit++;
    for (SDL_GameControllerButton b : laterButtons)
        bits |= uint32_t(SDL_GameControllerGetButton(c, b) ? 1 : 0) << bit++;
    out.buttons = bits;
}

void readJoystick(SDL_Joystick* j, HostPadPosition& out)
{
    out.x = SDL_JoystickNumAxes(j) > 0 ? hostPadAxisPosition(SDL_JoystickGetAxis(j, 0), deadZoneValue) : 32767;
    out.y = SDL_JoystickNumAxes(j) > 1 ? hostPadAxisPosition(SDL_JoystickGetAxis(j, 1), deadZoneValue) : 32767;
    if (SDL_JoystickNumHats(j) > 0) {
        uint8_t hat = SDL_JoystickGetHat(j, 0);
        if (hat & SDL_HAT_UP)
            out.y = 0;
        if (hat & SDL_HAT_DOWN)
            out.y = 65535;
        if (hat & SDL_HAT_LEFT)
            out.x = 0;
        if (hat & SDL_HAT_RIGHT)
            out.x = 65535;
    }
    uint32_t bits = 0;
    int buttons = SDL_JoystickNumButtons(j);
    // At most 32 buttons fit the mask; shifting a uint32_t by 32 or more would be undefined.
    for (int b = 0; b < buttons && b < 32; ++b)
        bits |= uint32_t(SDL_JoystickGetButton(j, b) ? 1 : 0) << b;
    out.buttons = bits;
}

int sdlRead(int index, HostPadPosition& out)
{
    PadSlot& s = slots[index];
    // An unplugged pad, or one whose device went away before its removal event was handled,
    // reports -1.
    if (!s.open || !s.joystick || !SDL_JoystickGetAttached(s.joystick))
        return -1;
    out = HostPadPosition{};
    if (s.controller)
        readController(s.controller, out);
    else
        readJoystick(s.joystick, out);
    return 0;
}

void sdlEvent(const void* event)
{
    if (!started)
        return;
    const auto& e = *static_cast<const SDL_Event*>(event);
    if (e.type == SDL_JOYDEVICEADDED) {
        // For an added event, which is a device index; for a removal it is an instance id, hence
        // the match on instance.
        openDevice(e.jdevice.which);
    } else if (e.type == SDL_JOYDEVICEREMOVED) {
        for (PadSlot& s : slots)
            if (s.open && s.instance == e.jdevice.which)
                closeSlot(s);
    }
}

void sdlStop()
{
    // Every number is freed, so after the next start pads are numbered from 0 again.
    for (PadSlot& s : slots) {
        closeSlot(s);
        s.used = false;
    }
    if (started)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

}  // namespace

const PadDriver padDriverSdl = {sdlStart, sdlCount, sdlRead, sdlEvent, sdlStop};
