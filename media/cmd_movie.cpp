// The movie commands: play a Theora movie into a layer, stop it, and the queries.
#include <cstdlib>
#include <string>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/report.h"
#include "formats/command_slots.h"
#include "graphics/layer_record.h"
#include "media/media_area.h"
#include "media/media_commands.h"
#include "media/movie_player.h"
#include "media/mpeg_type.h"
#include "platform/hostfs.h"
#include "resource/file_request.h"
#include "script/arguments.h"
#include "script/command_catalogue_file.h"

namespace {
namespace playArg {
// Argument indices of each command, looked up by name in its slot at compile time.
constexpr int layer = argOf(slotMoviePlay, "layer"), number = argOf(slotMoviePlay, "number"),
              file = argOf(slotMoviePlay, "file"), width = argOf(slotMoviePlay, "width"),
              height = argOf(slotMoviePlay, "height");
}
namespace getArg {
constexpr int playing = argOf(slotMovieGet, "playing"), sample = argOf(slotMovieGet, "sample"),
              value3 = argOf(slotMovieGet, "value3"), volume = argOf(slotMovieGet, "volume"),
              mpegType = argOf(slotMovieGet, "mpegType"), result = argOf(slotMovieGet, "result");
}

constexpr int messageNoLayer = 101250;

// Loose files are looked up in the current title's folder, or in the application folder when no
// title folder is set.
const std::string& looseFolder() { return currentTitleFolder.empty() ? applicationFolder : currentTitleFolder; }

// The movie's bytes through the file lookup: 0 with request.data set, 1 when the file
// is not there (the command ends quietly), -1 after a reported error.
int readMovie(const char* canonical, FileRequest& request)
{
    std::string host;
    // A loose file must exist in that folder before the lookup is tried; without one the command
    // ends quietly, whatever the lookup could find.
    if (hostMapPath(looseFolder(), canonical, host) != hostOk || !hostIsFile(host))
        return 1;
    int found = locateFile(request, canonical, true);
    if (found == 0)
        return 1;
    if (found < 0 || loadFile(request, canonical) != 0)
        return -1;
    return 0;
}
}  // namespace

int cmdMoviePlay()
{
    if (evaluateArguments(slotMoviePlay) != 0)
        return -1;
    const char* name = argText(playArg::layer);
    char resolved[objectPathCapacity];
    int kind = resolveLayerPath(resolved, sizeof resolved, name, argGiven(playArg::number), argInteger(playArg::number));
    if (kind < 0)
        return -1;
    // Unlike the frame-pack commands, a layer that cannot be found is always reported and fails
    // the command.
    ObjectNode* target = findLayerNode(resolved, kind);
    if (!layerOf(target)) {
        reportAt(messageNoLayer, 1, {commandName(slotMoviePlay), name});
        return -1;
    }
    const bool fileGiven = argGiven(playArg::file);
    // A given width is combined with the current width through argCombined. Without a width,
    // naming a file resets it to the screen width, and a call without a file keeps the old width.
    if (argGiven(playArg::width))
        mediaArea.width = argCombined(playArg::width, mediaArea.width);
    else if (fileGiven)
        mediaArea.width = screenWidth;
    if (argGiven(playArg::height))
        mediaArea.height = argCombined(playArg::height, mediaArea.height);
    else if (fileGiven)
        mediaArea.height = screenHeight;
    // Without a file the call only changes the media area's size.
    if (!fileGiven)
        return 0;
    char canonical[objectPathCapacity];
    // A name that cannot be made canonical ends the command quietly with success.
    if (canonicalName(argText(playArg::file), canonical, sizeof canonical) != 0)
        return 0;
    FileRequest request;
    int read = readMovie(canonical, request);
    // 1 (no file) ends with success; -1 passes on the reported error.
    if (read != 0)
        return read < 0 ? -1 : 0;
    movieStart(request.data, request.size, target);
    return 0;
}

int cmdMovieStop()
{
    // No arguments are evaluated; stopping always succeeds.
    movieEnd();
    return 0;
}

int cmdMovieGet()
{
    if (evaluateArguments(slotMovieGet) != 0)
        return -1;
    // Only the first given query, in this order, is answered; with none given nothing is stored
    // and the result is 0.
    if (argGiven(getArg::playing))
        return storeResult(getArg::result, int64_t(mediaArea.playing));
    if (argGiven(getArg::sample))
        return storeResult(getArg::result, movieCurrentSample());
    // value3 reads the media area's height.
    if (argGiven(getArg::value3))
        return storeResult(getArg::result, mediaArea.height);
    if (argGiven(getArg::volume))
        return storeResult(getArg::result, mediaArea.volume);
    // The file named by mpegType is looked up from the application folder, not from the title
    // folder that looseFolder would choose.
    if (argGiven(getArg::mpegType))
        return storeResult(getArg::result, int64_t(mpegTypeOfFile(applicationFolder, argText(getArg::mpegType))));
    return 0;
}
