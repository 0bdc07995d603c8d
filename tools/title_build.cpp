/*
 * Turns a title's sources into the engine's files in three steps. loadTitleSources, or
 * titleSourcesFromFiles for sources already in memory, fills TitleSources with the title.cfg
 * settings, the message text and the .mvs scripts. compileTitle turns these into named output
 * files held in memory. writeTitle then stores those files, together with the title's data
 * folders, either in one pack or as loose files under outDir. The first two steps report errors to
 * Diagnostics so several can be shown at once, while writeTitle stops at the first failure and
 * returns it as a string.
 */
#include "tools/title_build.h"

#include <algorithm>

#include "formats/script_file_layout.h"
#include "formats/sjis.h"
#include "platform/hostfs.h"
#include "platform/textconv.h"
#include "resource/pack_writer.h"
#include "tools/message_catalogue.h"
#include "tools/source_text.h"

namespace {

// findScripts stops descending past this depth without a message, while collectData treats it as
// an error.
constexpr int maxFolderDepth = 32;
// 16 << 20 is 16,777,216 bytes (16 MiB), the read limit for title.cfg, the message file and each
// script.
constexpr uint64_t maxSourceSize = 16u << 20;

bool readText(const std::string& path, std::string& text)
{
    std::vector<uint8_t> bytes;
    if (hostReadFile(path, bytes, maxSourceSize) != hostOk)
        return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Every *.mvs below dir, as paths relative to the source folder.
void findScripts(const std::string& sourceDir, const std::string& relative, int depth, std::vector<std::string>& found,
                 Diagnostics& diag)
{
    std::string dir = relative.empty() ? sourceDir : hostJoin(sourceDir, relative);
    std::vector<HostDirEntry> entries;
    // A folder that cannot be listed is reported and skipped, and the scan of its siblings carries
    // on.
    if (hostListDir(dir, entries) != hostOk) {
        diag.error(dir, {}, "cannot read this folder");
        return;
    }
    for (const HostDirEntry& e : entries) {
        // Names starting with '.' are skipped, which also skips "." and ".." entries and hidden
        // folders.
        if (e.hostName.empty() || e.hostName[0] == '.')
            continue;
        std::string rel = relative.empty() ? e.hostName : relative + "/" + e.hostName;
        if (e.isDir) {
            if (depth < maxFolderDepth)
                findScripts(sourceDir, rel, depth + 1, found, diag);
            continue;
        }
        if (endsWithNoCase(e.hostName, ".mvs"))
            found.push_back(rel);
    }
}

int makeFolders(const std::string& path)
{
    // Creates each prefix that ends at a '/' and then the whole path: "out/a/b" makes out, out/a
    // and out/a/b. Starting at 1 keeps a leading '/' from producing an empty prefix.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (!hostIsDir(part) && hostMakeDir(part) != hostOk)
                return -1;
        }
    }
    return 0;
}

// The data files below a folder: CP932 member names relative to the source folder.
int collectData(const std::string& sourceDir, const std::string& relativeUtf8, const std::string& relativeSjis, int depth,
                std::vector<PackInput>& members, std::string& error)
{
    std::string dir = hostJoin(sourceDir, relativeUtf8);
    std::vector<HostDirEntry> entries;
    if (hostListDir(dir, entries) != hostOk) {
        error = "cannot read the data folder " + dir;
        return -1;
    }
    for (const HostDirEntry& e : entries) {
        if (e.hostName.empty() || e.hostName[0] == '.')
            continue;
        // Member names are CP932, so a host name with no Shift-JIS form stops the whole
        // collection.
        if (e.sjisName.empty()) {
            error = hostJoin(dir, e.hostName) + ": the name has no Shift-JIS form, so a script cannot name it";
            return -1;
        }
        // Two parallel paths are built: the host path with '/' for reading, and the member name
        // with '\' that starts with the data folder itself, so file sky.png in data folder bg
        // becomes bg\sky.png.
        std::string relU = relativeUtf8 + "/" + e.hostName;
        std::string relS = relativeSjis + "\\" + e.sjisName;
        if (e.isDir) {
            if (depth >= maxFolderDepth) {
                error = "data folders nest too deeply below " + dir;
                return -1;
            }
            if (collectData(sourceDir, relU, relS, depth + 1, members, error) != 0)
                return -1;
            continue;
        }
        PackInput in;
        in.name = relS;
        // Each file is read whole, up to UINT32_MAX bytes.
        if (hostReadFile(hostJoin(sourceDir, relU), in.bytes, uint64_t(UINT32_MAX)) != hostOk) {
            error = "cannot read " + hostJoin(sourceDir, relU);
            return -1;
        }
        members.push_back(std::move(in));
    }
    return 0;
}

std::string trimSlashes(std::string s)
{
    // Normalises a path from title.cfg: ".\data\" becomes "./data/", then "./data", then "data". A
    // lone "." becomes the empty string, which means the source folder itself.
    std::replace(s.begin(), s.end(), '\\', '/');
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    while (s.size() >= 2 && s.compare(0, 2, "./") == 0)
        s.erase(0, 2);
    return s == "." ? "" : s;
}

}  // namespace

void titleSourcesFromFiles(const std::vector<SourceFile>& files, TitleSources& sources, Diagnostics& diag)
{
    for (const SourceFile& f : files) {
        // Names are matched exactly, and every other file counts as a script; sources is appended
        // to, not reset.
        if (f.path == "title.cfg") {
            parseTitleConfig(f.text, f.path, sources.config, diag);
        } else if (f.path == "messages.txt") {
            sources.messagesPath = f.path;
            sources.messagesText = f.text;
        } else {
            sources.scripts.push_back({f.path, f.text});
        }
    }
}

bool loadTitleSources(const std::string& sourceDir, TitleSources& sources, Diagnostics& diag)
{
    sources = TitleSources{};
    // root ends in '/' unless it is empty, so root plus a relative path gives the path used in
    // messages.
    sources.root = sourceDir.empty() || sourceDir.back() == '/' ? sourceDir : sourceDir + "/";
    std::string configPath = hostJoin(sourceDir, "title.cfg");
    std::string text;
    if (!readText(configPath, text)) {
        diag.error(sources.root + "title.cfg", {}, "cannot read the title configuration (every title has a title.cfg)");
        return false;
    }
    parseTitleConfig(text, sources.root + "title.cfg", sources.config, diag);
    const TitleConfig& config = sources.config;
    std::string messages = trimSlashes(config.messages);
    // A messages file that does not exist is skipped without a message; only a file that exists
    // but cannot be read is an error.
    if (!messages.empty() && hostIsFile(hostJoin(sourceDir, messages))) {
        if (readText(hostJoin(sourceDir, messages), sources.messagesText))
            sources.messagesPath = messages;
        else
            diag.error(sources.root + messages, {}, "cannot read this file");
    }
    std::string scriptDir = trimSlashes(config.scripts);
    // Any "..", even one inside a name such as a..b, is rejected so that the scan stays inside
    // sourceDir.
    if (scriptDir.find("..") != std::string::npos) {
        diag.error(sources.root + "title.cfg", {}, "'scripts' must name a folder inside the title's folder");
        return false;
    }
    std::vector<std::string> found;
    findScripts(sourceDir, scriptDir, 0, found, diag);
    // Sorting makes the script order independent of the order in which the host lists folder
    // entries.
    std::sort(found.begin(), found.end());
    for (const std::string& rel : found) {
        TitleSources::Script s;
        s.path = rel;
        if (!readText(hostJoin(sourceDir, rel), s.text)) {
            diag.error(sources.root + rel, {}, "cannot read this file (or it is larger than 16 MiB)");
            continue;
        }
        sources.scripts.push_back(std::move(s));
    }
    // The empty-result error is added only when nothing else has failed, so an unreadable folder
    // or file is not followed by a second, misleading message.
    if (sources.scripts.empty() && !diag.failed())
        diag.error(sources.root + (scriptDir.empty() ? "" : scriptDir + "/"), {}, "no scripts (*.mvs) found");
    return !diag.failed();
}

bool compileTitle(TitleSources& sources, const ScriptKey& key, TitleOutput& out, Diagnostics& diag, bool withNames)
{
    out = TitleOutput{};
    std::vector<CatalogueMessage> messages;
    // Default messages come first, and messages.txt is parsed into the same list after them.
    if (sources.config.defaultMessages)
        messages = defaultMessages();
    if (!sources.messagesPath.empty())
        parseMessages(sources.messagesText, sources.root + sources.messagesPath, messages, diag);

    std::vector<ScriptSource> scripts(sources.scripts.size());
    for (size_t n = 0; n < scripts.size(); ++n) {
        ScriptSource& s = scripts[n];
        s.path = sources.root + sources.scripts[n].path;
        // The script's member name uses '\' and CP932, so scripts/a.mvs becomes scripts\a.mvs. A
        // bad name is reported, but parsing still runs so the same build also reports the script's
        // own errors.
        std::string windowsName = sources.scripts[n].path;
        std::replace(windowsName.begin(), windowsName.end(), '/', '\\');
        size_t bad = 0;
        if (!utf8ToCp932(windowsName, s.nameBytes, bad))
            diag.error(s.path, {}, "the file name has no Shift-JIS (CP932) form; rename the file");
        parseScript(sources.scripts[n].text, s, diag);
    }
    // Checked after parsing so this error joins the others; compilation still runs and may report
    // more.
    if (scripts.size() > 65535)
        diag.error(sources.root, {}, "too many scripts (at most 65535)");
    compileTitleScripts(scripts, out.compiled, diag);
    // Any error reported so far stops the build here, before a single output file is produced.
    if (diag.failed())
        return false;

    const CompiledTitle& t = out.compiled;
    // Output names are CP932 member paths under mvbin with '\'. mvsym.mbn is added only when
    // withNames is set, and each compiled script adds one file named by scriptFileName.
    out.files.push_back({"mvbin\\mvcfg.mbn", writeConfiguration(sources.config)});
    out.files.push_back({"mvbin\\mvc.mbn", writeCommandCatalogue()});
    out.files.push_back({"mvbin\\mve.mbn", writeMessageCatalogue(messages)});
    out.files.push_back({"mvbin\\mvt.mbn", writeVariableTableSize(t.highestVariable, uint32_t(t.variables.size()))});
    out.files.push_back({"mvbin\\mvt_list.mbn", writeScriptList(t.scripts)});
    out.files.push_back({"mvbin\\mvv.mbn", writeVariableDefinitions(t.variables)});
    out.files.push_back({"mvbin\\mvl.mbn", writeLabelTable(t.labels)});
    if (withNames)
        out.files.push_back({"mvbin\\mvsym.mbn", writeVariableNames(t.variables)});
    for (const CompiledScript& s : t.scripts) {
        char name[32];
        scriptFileName(name, sizeof name, s.number);
        out.files.push_back({name, writeScriptFile(s, key)});
    }
    return true;
}

int writeTitle(const TitleOutput& out, const TitleSources& sources, const std::string& sourceDir,
               const std::string& outDir, bool loose, std::string& error)
{
    std::vector<PackInput> data;
    // Every data folder is checked and read into memory before outDir is touched, so a bad data
    // folder leaves nothing written.
    for (const std::string& folder : sources.config.data) {
        std::string rel = trimSlashes(folder);
        if (rel.empty() || rel.find("..") != std::string::npos) {
            error = "title.cfg: the data folder '" + folder + "' must be a folder inside the title's folder";
            return -1;
        }
        std::string relSjis;
        std::string windowsRel = rel;
        std::replace(windowsRel.begin(), windowsRel.end(), '/', '\\');
        if (utf8ToSjis(windowsRel, relSjis) != 0) {
            error = "title.cfg: the data folder '" + folder + "' has no Shift-JIS name";
            return -1;
        }
        if (collectData(sourceDir, rel, relSjis, 0, data, error) != 0)
            return -1;
    }
    if (makeFolders(outDir) != 0) {
        error = "cannot make the folder " + outDir;
        return -1;
    }
    // Packed mode writes one pack, named by the pack setting of title.cfg, holding the compiled
    // files first and then the data files.
    if (!loose) {
        std::vector<PackInput> members;
        for (const OutputFile& f : out.files)
            members.push_back({f.name, f.bytes, -1, -1});
        for (PackInput& d : data)
            members.push_back(std::move(d));
        std::string packError;
        if (writePack(members, hostJoin(outDir, sources.config.pack), PackWriteOptions{}, packError) != 0) {
            error = "cannot write " + hostJoin(outDir, sources.config.pack) + ": " + packError;
            return -1;
        }
        return 0;
    }
    std::string mvbin = hostJoin(outDir, "mvbin");
    if (makeFolders(mvbin) != 0) {
        error = "cannot make the folder " + mvbin;
        return -1;
    }
    // Scripts of an earlier, larger build would linger: clear the compiled files.
    std::vector<HostDirEntry> old;
    // Only .mbn files directly inside mvbin are deleted; folders and other files stay.
    if (hostListDir(mvbin, old) == hostOk)
        for (const HostDirEntry& e : old)
            if (!e.isDir && endsWithNoCase(e.hostName, ".mbn"))
                hostDeleteFile(hostJoin(mvbin, e.hostName));
    for (const OutputFile& f : out.files) {
        std::string utf8;
        // Member names are turned back into host paths, CP932 to UTF-8 and '\' to '/', so
        // mvbin\mvc.mbn is written to outDir/mvbin/mvc.mbn.
        sjisToUtf8(f.name, utf8);
        std::replace(utf8.begin(), utf8.end(), '\\', '/');
        if (hostWriteFile(hostJoin(outDir, utf8), f.bytes.data(), f.bytes.size()) != hostOk) {
            error = "cannot write " + hostJoin(outDir, utf8);
            return -1;
        }
    }
    for (const PackInput& d : data) {
        std::string utf8;
        sjisToUtf8(d.name, utf8);
        std::replace(utf8.begin(), utf8.end(), '\\', '/');
        std::string path = hostJoin(outDir, utf8);
        // Data files may sit in nested folders, so the parent folder of each file is made first.
        size_t slash = path.find_last_of('/');
        if ((slash != std::string::npos && makeFolders(path.substr(0, slash)) != 0) ||
            hostWriteFile(path, d.bytes.data(), d.bytes.size()) != hostOk) {
            error = "cannot write " + path;
            return -1;
        }
    }
    return 0;
}
