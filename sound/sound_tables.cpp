#include "sound/sound_tables.h"

#include "sound/sound_commands.h"
#include "sound/sound_thread.h"

namespace {
constexpr CommandBinding bindings[] = {
    BIND(cmdSoundChannel),
    BIND(cmdSoundDelete),
    BIND(cmdSoundInfo),
};

// 4: whether sound is really on (the title asks for it and the output opened).
int64_t soundEnabledValue(uint32_t, int64_t) { return soundOn ? 1 : 0; }

constexpr SystemVariableRow rows[] = {
    {4, 4, soundEnabledValue, nullptr, nullptr, nullptr, nullptr, nullptr},
};
}  // namespace

std::span<const CommandBinding> soundCommandBindings() { return bindings; }
std::span<const SystemVariableRow> soundVariableRows() { return rows; }
