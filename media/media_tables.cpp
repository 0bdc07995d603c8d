/*
 * Lists the six movie and frame-pack commands as bindings and hands them out as one span.
 */
#include "media/media_tables.h"

#include "media/media_commands.h"

namespace {
constexpr CommandBinding bindings[] = {
    BIND(cmdMoviePlay),  BIND(cmdMovieStop),     BIND(cmdMovieGet),
    BIND(cmdFramePack),  BIND(cmdFramePackFree), BIND(cmdFramePackGet),
};
}  // namespace

std::span<const CommandBinding> mediaCommandBindings() { return bindings; }
