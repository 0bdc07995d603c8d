// The title build: title.cfg, the message catalogue, the command catalogue file,
// whole titles from their folders, the command line, and the round trip through
// the disassembler.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "formats/command_catalogue.h"
#include "formats/script_file_layout.h"
#include "resource/pack_file.h"
#include "tests/tools/tool_test_support.h"
#include "tools/commands.h"
#include "tools/disassembler.h"
#include "tools/message_catalogue.h"

namespace {

// Same cast as in the compiler tests: u8 literals are char8_t arrays in C++20.
#define UTF8(text) reinterpret_cast<const char*>(u8##text)

// Returns whatever was parsed even when diag holds errors; callers decide from diag.
TitleConfig parseConfig(const std::string& text, Diagnostics& diag)
{
    TitleConfig c;
    parseTitleConfig(text, "title.cfg", c, diag);
    return c;
}

TEST(TitleConfig, SetsEveryFieldOfTheConfigurationFile)
{
    Diagnostics diag;
    // Boolean keys accept several spellings: yes, on and true give 1, no, off and 0 give 0, while
    // spare-flag keeps its number 9. Extension lists accept a leading dot and upper case.
    TitleConfig c = parseConfig(UTF8("title = 試験\nwidth = 1280\nheight = 720\nshow-window = no\n"
                                     "picture-extensions = webp, .PNG\nsound-extensions = wav\nscript_thread = yes\n"
                                     "debug = on\nsound = off\nresizable = true\nframed = 0\nspare-flag = 9\n"
                                     "loose-first = no\nloose-first-packed = yes\n"),
                                diag);
    ASSERT_FALSE(diag.failed()) << diag.text();
    std::vector<uint8_t> file = writeConfiguration(c);
    // The written configuration is 0x4E + 4 bytes; reading it back and writing again must give
    // identical bytes, so every field survives the round trip.
    ASSERT_EQ(file.size(), 0x4Eu + 4);
    const uint8_t* p = file.data();
    EXPECT_EQ(readLeI32(p + mvcfg::screenWidth), 1280);
    EXPECT_EQ(readLeI32(p + mvcfg::screenHeight), 720);
    EXPECT_EQ(readLeI32(p + mvcfg::showAtFirstFrame), 0);
    EXPECT_EQ(hexOf({p + mvcfg::pictureExtensionOrder, p + mvcfg::pictureExtensionOrder + 8}), "0601000000000000");
    EXPECT_EQ(hexOf({p + mvcfg::soundExtensionOrder, p + mvcfg::soundExtensionOrder + 4}), "02000000");
    EXPECT_EQ(readLeI32(p + mvcfg::scriptThreadMode), 1);
    EXPECT_EQ(readLeI32(p + mvcfg::debugMode), 1);
    EXPECT_EQ(readLeI32(p + mvcfg::soundEnabled), 0);
    EXPECT_EQ(readLeI32(p + mvcfg::resizableWindow), 1);
    EXPECT_EQ(readLeI32(p + mvcfg::windowFrameStyle), 0);
    EXPECT_EQ(readLeI32(p + mvcfg::storedFlag), 9);
    EXPECT_EQ(readLeI32(p + mvcfg::looseFirstUnpacked), 0);
    EXPECT_EQ(readLeI32(p + mvcfg::looseFirstPacked), 1);
    // The title is stored in CP932, where the two characters take 4 bytes, and the length field
    // counts bytes.
    EXPECT_EQ(readLe16(p + mvcfg::titleLength), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + mvcfg::title), 4), "\x8E\x8E\x8C\xB1");
    TitleConfig back;
    std::string error;
    ASSERT_TRUE(readConfiguration(file, back, error)) << error;
    EXPECT_EQ(writeConfiguration(back), file);
}

TEST(TitleConfig, RefusesWhatTheEngineWouldRefuse)
{
    struct Case {
        std::string text;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"width = 0\nheight = 0\n", nullptr},
        {"width = 0\nheight = 600\n", "at least 128 x 16"},
        {"width = 127\nheight = 600\n", "at least 128 x 16"},
        {"width = 128\nheight = 16\n", nullptr},
        {"width = 8193\n", "takes a number of pixels"},
        {"title = " + std::string(128, 'x') + "\n", nullptr},
        {"title = " + std::string(129, 'x') + "\n", "longer than 128 bytes"},
        {"title = " + std::string(UTF8("あ")) + std::string(127, 'x') + "\n", "longer than 128 bytes"},
        {"sound = maybe\n", "takes yes, no or required"},
        {"picture-extensions = png, tga\n", "takes up to 7 of"},
        {"sound-extensions = ogg, wav, ogg\n", "takes up to 2 of"},
        {"colour = red\n", "unknown key 'colour'"},
        {"no equals sign\n", "expected key = value"},
        {"pack = sub/data.mpf\n", "without folders"},
    };
    // The limits checked: width and height both 0 are accepted, any other size must be at least
    // 128 x 16, and a width of 8193 is refused; a title may be 128 bytes, and one multi-byte
    // character plus 127 ASCII bytes is refused, so the limit counts bytes, not characters.
    for (const Case& c : cases) {
        Diagnostics diag;
        parseConfig(c.text, diag);
        // An accepted case must raise no error; a refused one only needs its message text to
        // appear somewhere in the output.
        if (!c.message) {
            EXPECT_FALSE(diag.failed()) << c.text << diag.text();
            continue;
        }
        EXPECT_NE(diag.text().find(c.message), std::string::npos) << c.text << "\n" << diag.text();
    }
}

TEST(MessageCatalogue, TitleTextsReplaceOrFollowTheEngineTexts)
{
    std::vector<CatalogueMessage> messages = defaultMessages();
    size_t defaults = messages.size();
    ASSERT_GT(defaults, 80u);
    // Finds the default numbered 108180 so the override can be checked at its own position.
    size_t at = 0;
    while (messages[at].number != 108180)
        ++at;
    Diagnostics diag;
    parseMessages("# comment\n108180 = missing %s\n700001 = own\\ntext \\\\ \\x41\nnot a line\n", "messages.txt", messages, diag);
    // An override keeps its place and the count; only 700001 adds an entry, at the end.
    EXPECT_EQ(messages.size(), defaults + 1);
    EXPECT_EQ(messages[at].number, 108180);
    EXPECT_EQ(messages[at].text, "missing %s");
    EXPECT_EQ(messages.back().number, 700001);
    EXPECT_EQ(messages.back().text, "own\ntext \\ A");
    EXPECT_NE(diag.text().find("messages.txt:4:1: error: expected NUMBER = text"), std::string::npos) << diag.text();
    // At most 256 in all.
    std::string many;
    // Three hundred new numbers on top of the list overflow the limit: the list stops at 256 and
    // an error is reported.
    for (int i = 0; i < 300; ++i)
        many += std::to_string(800000 + i) + " = t\n";
    Diagnostics full;
    parseMessages(many, "messages.txt", messages, full);
    EXPECT_EQ(messages.size(), 256u);
    EXPECT_NE(full.text().find("at most 256 messages"), std::string::npos);
    // The written file reads back the same.
    std::vector<CatalogueMessage> back;
    std::string error;
    // Writing and reading back must keep the count and the override at its position.
    ASSERT_TRUE(readMessageCatalogue(writeMessageCatalogue(messages), back, error)) << error;
    ASSERT_EQ(back.size(), messages.size());
    EXPECT_EQ(back[at].text, "missing %s");
}

TEST(CommandCatalogueFile, DescribesEverySlotFromTheOneTable)
{
    CommandCatalogueView view;
    std::string error;
    // The file is written from commandCatalogue and read back; each of the 121 slots must keep its
    // name and, in order, every argument's name, value type and range code.
    ASSERT_TRUE(readCommandCatalogue(writeCommandCatalogue(), view, error)) << error;
    ASSERT_EQ(view.commands.size(), 121u);
    for (size_t slot = 0; slot < 121; ++slot) {
        EXPECT_EQ(view.commands[slot].name, commandCatalogue[slot].name);
        ASSERT_EQ(view.commands[slot].arguments.size(), commandCatalogue[slot].arguments.size());
        for (size_t id = 0; id < view.commands[slot].arguments.size(); ++id) {
            EXPECT_EQ(view.commands[slot].arguments[id].name, commandCatalogue[slot].arguments[id].name);
            EXPECT_EQ(view.commands[slot].arguments[id].valueType, commandCatalogue[slot].arguments[id].valueType);
            EXPECT_EQ(view.commands[slot].arguments[id].rangeCode, commandCatalogue[slot].arguments[id].rangeCode);
        }
    }
    // The fixed-size parts: 37 error texts and a tail table of 256 entries.
    EXPECT_EQ(view.errorTexts.size(), 37u);
    EXPECT_EQ(view.tailTable.size(), 256u);
}

// ---- whole titles ----

std::string sourcePath(const char* relative) { return std::string(MOVANE_SOURCE_DIR) + "/" + relative; }

CompiledFileSet fileSet(const TitleOutput& out)
{
    CompiledFileSet files;
    for (const OutputFile& f : out.files) {
        std::string name = f.name.substr(6);  // after "mvbin\"
        for (char& c : name)
            c = char(std::tolower(uint8_t(c)));
        files[name] = f.bytes;
    }
    return files;
}

bool buildFolder(const std::string& dir, TitleOutput& out, Diagnostics& diag)
{
    TitleSources sources;
    // Compiling starts only if every source loaded.
    return loadTitleSources(dir, sources, diag) && compileTitle(sources, defaultScriptKey, out, diag);
}

// A script file without its line table, and the script list without the per-script
// source checksums: the parts a recompiled source may change.
std::vector<uint8_t> comparable(const std::string& name, std::vector<uint8_t> bytes)
{
    // The line table is the last lineTableSize bytes of a script file, so cutting that many from
    // the end leaves the rest; min keeps an oversized value from cutting past the start.
    if (compiledFileKind(name) == "script" && bytes.size() >= scriptfile::headerSize) {
        size_t lines = readLe32(&bytes[scriptfile::lineTableSize]);
        bytes.erase(bytes.end() - long(std::min(lines, bytes.size())), bytes.end());
    }
    if (name == "mvt_list.mbn") {
        std::vector<ScriptListEntry> entries;
        std::string error;
        readScriptList(bytes, entries, error);
        // Records follow one another from scriptListRecordsOffset, each a fixed part plus its
        // name, and the last four bytes of each are zeroed. If the list does not parse, entries
        // stay empty and the bytes are compared unchanged.
        size_t pos = scriptListRecordsOffset;
        for (const ScriptListEntry& e : entries) {
            pos += scriptListRecordFixedSize + e.name.size();
            writeLe32(&bytes[pos - 4], 0);
        }
    }
    return bytes;
}

void expectRoundTrip(const char* folder)
{
    TitleOutput first;
    Diagnostics diag;
    // Build, disassemble to sources, turn those back into title sources and build again; each
    // compiled file must then match byte for byte apart from what comparable strips, and the whole
    // disassembled source goes into any failure message.
    ASSERT_TRUE(buildFolder(sourcePath(folder), first, diag)) << diag.text();
    CompiledFileSet files = fileSet(first);

    std::vector<SourceFile> sources;
    std::string error;
    ASSERT_TRUE(disassembleToSources(files, defaultScriptKey, sources, error)) << error;
    TitleSources again;
    Diagnostics diag2;
    titleSourcesFromFiles(sources, again, diag2);
    TitleOutput second;
    std::string allSources;
    for (const SourceFile& s : sources)
        allSources += "==== " + s.path + "\n" + s.text;
    ASSERT_TRUE(compileTitle(again, defaultScriptKey, second, diag2)) << diag2.text() << allSources;
    CompiledFileSet files2 = fileSet(second);
    // Both builds must write the same set of files before their contents are compared.
    ASSERT_EQ(files.size(), files2.size());
    for (const auto& [name, bytes] : files) {
        ASSERT_TRUE(files2.count(name)) << name;
        EXPECT_EQ(comparable(name, bytes), comparable(name, files2[name])) << folder << ": " << name << "\n" << allSources;
    }
}

TEST(TitleBuild, RoundTripThroughTheDisassemblerGivesTheSameFiles)
{
    expectRoundTrip("docs/example");
    expectRoundTrip("tests/tools/round_trip");
}

TEST(TitleBuild, DisassemblyNamesVariablesAndShowsStructure)
{
    TitleOutput out;
    Diagnostics diag;
    ASSERT_TRUE(buildFolder(sourcePath("docs/example"), out, diag)) << diag.text();
    std::string text;
    // Disassembles every file with default options into one text and looks for lines the example's
    // source must give back, indented inside their blocks.
    ASSERT_TRUE(disassembleAll(fileSet(out), DisasmOptions{}, text));
    for (const char* line : {"    if score > 12 && playerName == \"", "    call addPoints(3, \"bonus\")", "addPoints:",
                             "    while i < 4", "> ", "title = \"MOVANE "}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        // The random seed and the object's address make the folder name differ between runs and
        // between two folders in one test; anything left under the same name is removed first.
        path = std::filesystem::temp_directory_path() /
               ("mvtool-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    // The folder and all it holds are removed when the object goes, also when a failed assertion
    // returns early.
    ~TempDir() { std::filesystem::remove_all(path); }
    // With no argument, str() gives the folder itself.
    std::string str(const char* sub = "") const { return (path / sub).string(); }
};

int runTool(int (*tool)(int, char**), std::vector<std::string> args)
{
    // args is taken by value, so the strings the pointers refer to live through the call; the
    // first element plays the tool's name, as on a real command line.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return tool(int(argv.size()), argv.data());
}

TEST(TitleBuild, CommandLineWritesAPackThatDisassemblesBack)
{
    TempDir dir;
    // Without --loose the build writes a single pack, data.mpf; disasm --source turns it back into
    // a source folder, and building that folder with --loose writes separate mvbin files.
    ASSERT_EQ(runTool(toolBuild, {"build", "--quiet", sourcePath("docs/example"), dir.str("out")}), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path / "out" / "data.mpf"));
    ASSERT_EQ(runTool(toolDisasm, {"disasm", "--source", dir.str("src"), dir.str("out/data.mpf")}), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path / "src" / "scripts" / "main.mvs"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path / "src" / "title.cfg"));
    ASSERT_EQ(runTool(toolBuild, {"build", "--quiet", "--loose", dir.str("src"), dir.str("again")}), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path / "again" / "mvbin" / "mvt00000.mbn"));

    // Usage errors give 2: a script key of five digits, and a single folder with no output folder.
    EXPECT_EQ(runTool(toolBuild, {"build", "--script-key", "12345", "a", "b"}), 2);
    EXPECT_EQ(runTool(toolBuild, {"build", "only-one"}), 2);
    // A title with an error writes nothing.
    std::filesystem::create_directories(dir.path / "bad");
    std::ofstream(dir.path / "bad" / "title.cfg") << "title = bad\n";
    std::ofstream(dir.path / "bad" / "main.mvs") << "SYSTEM_START:\n  nosuch x = 1\n";
    // A compile error gives 1 and the output folder is never created.
    EXPECT_EQ(runTool(toolBuild, {"build", "--quiet", dir.str("bad"), dir.str("badout")}), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "badout"));
}

TEST(TitleBuild, PackHoldsTheCompiledFilesAndTheDataFolders)
{
    TempDir dir;
    std::filesystem::create_directories(dir.path / "src" / "pictures" / "sub");
    std::filesystem::create_directories(dir.path / "src" / "unlisted");
    // Only the folder named by data goes into the pack, subfolders included, under names joined
    // with backslashes; unlisted stays out, and pack names the file game.mpf.
    std::ofstream(dir.path / "src" / "title.cfg") << "data = pictures\npack = game.mpf\n";
    std::ofstream(dir.path / "src" / "main.mvs") << "SYSTEM_START:\n  goto SYSTEM_START\n";
    std::ofstream(dir.path / "src" / "pictures" / "bg.png") << "not really a picture";
    std::ofstream(dir.path / "src" / "pictures" / "sub" / "a.txt") << "text";
    std::ofstream(dir.path / "src" / "unlisted" / "b.txt") << "left out";
    ASSERT_EQ(runTool(toolBuild, {"build", "--quiet", dir.str("src"), dir.str("out")}), 0);
    PackFile pack;
    ASSERT_EQ(pack.open(dir.str("out/game.mpf"), 0), 0);
    std::vector<std::string> names;
    PackTableStatus status;
    forEachPackEntry(pack, defaultPackNameCodec(), status, [&](const PackEntry& e) {
        names.emplace_back(e.name, e.nameLength);
        return 0;
    });
    ASSERT_EQ(status, PackTableStatus::ok);
    // Sorted because the test fixes the set of names, not their order in the pack.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"mvbin\\mvc.mbn", "mvbin\\mvcfg.mbn", "mvbin\\mve.mbn", "mvbin\\mvl.mbn",
                                         "mvbin\\mvsym.mbn", "mvbin\\mvt.mbn", "mvbin\\mvt00000.mbn",
                                         "mvbin\\mvt_list.mbn", "mvbin\\mvv.mbn", "pictures\\bg.png",
                                         "pictures\\sub\\a.txt"};
    EXPECT_EQ(names, expected);
}

TEST(TitleBuild, ScriptKeyOptionScramblesWithThatKey)
{
    TempDir dir;
    // The key is given as eight hex digits, one byte for each pair, so 0102a0ff must match the key
    // bytes 01 02 A0 FF handed to the disassembler; with them the entry label reads back.
    ASSERT_EQ(runTool(toolBuild, {"build", "--quiet", "--loose", "--script-key", "0102a0ff", sourcePath("docs/example"), dir.str()}), 0);
    CompiledFileSet files;
    std::ifstream in(dir.path / "mvbin" / "mvt00000.mbn", std::ios::binary);
    files["mvt00000.mbn"] = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    DisasmOptions options;
    options.key = {0x01, 0x02, 0xA0, 0xFF};
    std::string text;
    EXPECT_TRUE(disassembleFile("mvt00000.mbn", files, options, text));
    EXPECT_NE(text.find("SYSTEM_START"), std::string::npos) << text;
}

// Damaged files give a reason, never a read past their end (the sanitizer run
// checks the reads).
TEST(Disassembler, SurvivesDamagedFiles)
{
    TitleOutput out;
    Diagnostics diag;
    ASSERT_TRUE(buildFolder(sourcePath("tests/tools/round_trip"), out, diag)) << diag.text();
    CompiledFileSet files = fileSet(out);
    // Each compiled file in turn is damaged while all the others stay whole.
    for (const auto& [name, bytes] : files) {
        // Every cut inside the header, then cuts and flipped bytes spread over the rest.
        std::vector<size_t> places;
        // Every length from 0 to 39 is tried, then places at a step of a twelfth of the size, at
        // least 1, so about twelve more over the rest.
        for (size_t at = 0; at < std::min<size_t>(bytes.size(), 40); ++at)
            places.push_back(at);
        for (size_t at = 40; at < bytes.size(); at += std::max<size_t>(1, bytes.size() / 12))
            places.push_back(at);
        CompiledFileSet damaged = files;
        for (size_t at : places) {
            // The file is cut to at bytes, so at 0 it is empty.
            damaged[name].assign(bytes.begin(), bytes.begin() + long(at));
            std::string text;
            bool read = disassembleFile(name, damaged, DisasmOptions{}, text);
            // A cut script or configuration is always noticed: their sizes are stated.
            if (compiledFileKind(name) == "script" || name == "mvcfg.mbn" || name == "mvt.mbn" || name == "mvc.mbn") {
                EXPECT_FALSE(read) << name << " cut at " << at;
            }
            std::vector<SourceFile> sources;
            std::string error;
            // The source conversion runs on the cut set too; its result is ignored, so only a
            // crash or a bad read can fail here.
            disassembleToSources(damaged, defaultScriptKey, sources, error);
            damaged[name] = bytes;
            // Then the whole file with one byte flipped; at is always below the file's size, since
            // every place was taken below it.
            damaged[name][at] ^= 0xA5;
            disassembleFile(name, damaged, DisasmOptions{}, text);
        }
        damaged[name] = bytes;
    }
    // Reaching this point is the pass: apart from the cut-file expectations, nothing above asserts
    // on the results.
    SUCCEED();
}

}  // namespace
