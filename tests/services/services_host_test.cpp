// The host side of the services: picture files, atomic writes and copies, deletes,
// the folder listing limit, dialog answers, programs' argument vectors and the
// clipboard's conversion.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/pixel_buffer.h"
#include "platform/dialogs.h"
#include "platform/host_files.h"
#include "platform/hostfs.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "present/window_record.h"
#include "services/picture_save.h"
#include "services/services_commands.h"
#include "services/system_subcommands.h"

namespace {

// Creates a fresh folder under /tmp and returns its path, or an empty string if mkdtemp fails.
std::string tempFolder()
{
    char pattern[] = "/tmp/movane-services-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "";
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A picture whose four bytes per pixel are fixed functions of x and y, so encoded output can be
// compared byte for byte. Its buffer is freed when it goes out of scope.
struct TestPicture {
    PixelBuffer buffer;
    TestPicture(int w, int h)
    {
        pixelBufferAllocate(buffer, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows are packed without padding, so pixel (x, y) starts at byte (y * w + x) * 4.
                uint8_t* p = buffer.bytes + (size_t(y) * size_t(w) + size_t(x)) * 4;
                p[0] = uint8_t(x * 7), p[1] = uint8_t(y * 13), p[2] = uint8_t(x ^ y), p[3] = uint8_t(255 - x);
            }
    }
    ~TestPicture() { pixelBufferFree(buffer); }
};

TEST(PictureSave, WebpLosslessDecodesToTheSamePixels)
{
    TestPicture pic(37, 21);
    std::vector<uint8_t> bytes;
    // Quality 101 is expected to give lossless output. The decoded BGRA bytes must equal the
    // buffer exactly, which also shows that the buffer stores each pixel as B, G, R, A.
    ASSERT_EQ(encodeWebp(pic.buffer, 101, bytes), 0);
    int w = 0, h = 0;
    uint8_t* decoded = WebPDecodeBGRA(bytes.data(), bytes.size(), &w, &h);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(w, 37);
    ASSERT_EQ(h, 21);
    EXPECT_EQ(std::memcmp(decoded, pic.buffer.bytes, size_t(w) * size_t(h) * 4), 0);
    WebPFree(decoded);
}

TEST(PictureSave, DefaultsAndClampedQualities)
{
    std::string dir = tempFolder();
    TestPicture pic(16, 8);
    std::vector<uint8_t> q90, q100, q1;
    // Reference files at qualities 90, 100 and 1 are encoded directly, so each saved file can be
    // compared whole against one of them.
    ASSERT_EQ(encodeJpeg(pic.buffer, 90, q90), 0);
    ASSERT_EQ(encodeJpeg(pic.buffer, 100, q100), 0);
    ASSERT_EQ(encodeJpeg(pic.buffer, 1, q1), 0);
    struct Case {
        PictureFormat format;
        bool hasQuality;
        int quality;
        const std::vector<uint8_t>* expected;
    } cases[] = {
        {PictureFormat::jpeg, false, 0, &q90},   // no quality: 90
        {PictureFormat::jpeg, true, 500, &q100},  // clamped to 100
        {PictureFormat::jpeg, true, -4, &q1},     // clamped to 1
    };
    for (const Case& c : cases) {
        std::string path = dir + "/out.jpg";
        // Each case rewrites the same path. A missing quality must give exactly the 90 bytes, and
        // an out-of-range one the bytes of its clamped value.
        ASSERT_EQ(savePicture(pic.buffer, c.format, c.hasQuality, c.quality, path, "out"), 0);
        std::string written = readAll(path);
        EXPECT_EQ(written, std::string(c.expected->begin(), c.expected->end()));
    }
    // BMP: a bottom-up 32-bit file of the header and the rows.
    std::vector<uint8_t> bmp;
    encodeBmp(pic.buffer, bmp);
    // A 54-byte header and then 16 x 8 pixels of 4 bytes each. Each row is 64 bytes, already a
    // multiple of 4, so there is no padding.
    ASSERT_EQ(bmp.size(), 54u + 16 * 8 * 4);
    // Bottom-up: the first row after the header is the picture's last row, y = 7.
    EXPECT_EQ(std::memcmp(bmp.data() + 54, pic.buffer.bytes + 7 * 16 * 4, 16 * 4), 0);
    // A file that cannot be created is a failure (its box is printed headless).
    messageBoxSetHeadless(true);
    EXPECT_EQ(savePicture(pic.buffer, PictureFormat::png, false, 0, dir + "/no/such/folder/x.png", "x"), -1);
}

TEST(HostFiles, WritesAndCopiesReplaceTheTargetWhole)
{
    std::string dir = tempFolder();
    std::string target = dir + "/target.txt", outside = dir + "/outside.txt", link = dir + "/link.txt";
    ASSERT_EQ(hostWriteFile(outside, "keep", 4), hostOk);
    ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
    // A link at the target is replaced, not written through.
    ASSERT_EQ(hostWriteFileAtomic(link, "new", 3), hostOk);
    EXPECT_EQ(readAll(outside), "keep");
    EXPECT_EQ(readAll(link), "new");
    // lstat looks at the name itself, so a regular file here shows that the link was replaced.
    struct stat st{};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_FALSE(S_ISLNK(st.st_mode));

    // A copy onto itself (under another name too) leaves the file intact.
    ASSERT_EQ(hostCopyFileAtomic(outside, outside), hostOk);
    EXPECT_EQ(readAll(outside), "keep");
    std::string alias = dir + "/alias.txt";
    ASSERT_EQ(symlink(outside.c_str(), alias.c_str()), 0);
    // alias.txt resolves to outside.txt, so this copies the file onto itself under another name,
    // and the content must survive.
    ASSERT_EQ(hostCopyFileAtomic(alias, outside), hostOk);
    EXPECT_EQ(readAll(outside), "keep");
    ASSERT_EQ(hostCopyFileAtomic(outside, target), hostOk);
    EXPECT_EQ(readAll(target), "keep");
    // A missing source is reported as hostNotFound.
    EXPECT_EQ(hostCopyFileAtomic(dir + "/missing", target), hostNotFound);

    // A delete removes the link, not what it points at; folders only when empty.
    ASSERT_EQ(hostRemoveFile(alias), hostOk);
    EXPECT_EQ(readAll(outside), "keep");
    // hostRemoveFile refuses a folder, and hostRemoveEmptyDir refuses one that still holds files.
    EXPECT_NE(hostRemoveFile(dir), hostOk);
    EXPECT_NE(hostRemoveEmptyDir(dir), hostOk);
    // hostMakeDirs creates every missing level. Removing c leaves b inside a, so a is still not
    // empty.
    ASSERT_EQ(hostMakeDirs(dir + "/a/b/c"), hostOk);
    EXPECT_EQ(hostRemoveEmptyDir(dir + "/a/b/c"), hostOk);
    EXPECT_NE(hostRemoveEmptyDir(dir + "/a"), hostOk);
    EXPECT_GT(hostFreeBytes(dir), 0);
}

TEST(FolderList, StopsAt8192Names)
{
    std::string dir = tempFolder();
    // Creates folderListLimit + 1 .txt files, plus one .dat file and a subfolder that the first
    // listing must not count.
    for (int i = 0; i <= folderListLimit; ++i)
        std::ofstream(dir + "/f" + std::to_string(i) + ".txt");
    std::ofstream(dir + "/other.dat");
    mkdir((dir + "/sub").c_str(), 0755);
    messageBoxSetHeadless(true);
    testing::internal::CaptureStderr();
    // "TXT" matches the lower-case .txt files, so the extension is matched without regard to case.
    // The listing stops at 8192 names, and the headless notice on stderr mentions the limit.
    EXPECT_EQ(listFolderIntoFileList(dir, "TXT", false), 8192);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("8192"), std::string::npos);
    EXPECT_EQ(droppedFileCount(), 8192);
    // With true, the subfolder is listed along with the one .dat file, making 2. Each listing
    // replaces the dropped-file list instead of adding to it.
    EXPECT_EQ(listFolderIntoFileList(dir, "dat", true), 2);
    EXPECT_EQ(droppedFileCount(), 2);
    // Entries use backslash separators, even for a folder on this host.
    std::string last = droppedFile(1);
    EXPECT_EQ(last.substr(last.size() - 5), "\\sub\\");  // a folder ends in a separator
    // A folder that does not exist gives -1.
    EXPECT_EQ(listFolderIntoFileList(dir + "/none", "", true), -1);
}

TEST(Dialogs, AnswersAreTakenInOrder)
{
    messageBoxSetHeadless(true);
    // Answers are taken one per dialog call, in order, whatever the kind of dialog. "path:" with
    // nothing after it is an empty path.
    dialogAnswersSet({"cancel", "no", "cancel", "yes", "text:hello", "path:", "path:/tmp/x.png", "bogus"});
    testing::internal::CaptureStderr();
    // The results show the button numbers. In yes/no/cancel, cancel is 2; in yes/no, no is 1; in
    // ok/cancel, cancel is 1 and "yes" gives 0.
    EXPECT_EQ(showChoiceBox("c", "t", ChoiceButtons::yesNoCancel, 0, ChoiceIcon::warning), 2);
    EXPECT_EQ(showChoiceBox("c", "t", ChoiceButtons::yesNo, 0, ChoiceIcon::none), 1);
    EXPECT_EQ(showChoiceBox("c", "t", ChoiceButtons::okCancel, 0, ChoiceIcon::none), 1);
    EXPECT_EQ(showChoiceBox("c", "t", ChoiceButtons::okCancel, 1, ChoiceIcon::none), 0);
    EXPECT_EQ(askInputText("c", "t", "initial"), "hello");
    std::string path;
    EXPECT_EQ(askSavePath("c", "n", "PNG File(*.png)", "*.png", path), -1);  // empty path: cancelled
    EXPECT_EQ(askSavePath("c", "n", "PNG File(*.png)", "*.png", path), 0);
    EXPECT_EQ(path, "/tmp/x.png");
    EXPECT_EQ(showChoiceBox("c", "t", ChoiceButtons::yesNoCancel, 1, ChoiceIcon::none), 1);  // unknown word: default
    // None left: the default, and the input dialog keeps its initial text.
    EXPECT_EQ(showChoiceBox("cap", "text", ChoiceButtons::yesNo, 1, ChoiceIcon::none), 1);
    EXPECT_EQ(askInputText("c", "t", "initial"), "initial");
    std::string err = testing::internal::GetCapturedStderr();
    // With no answers left, headless mode writes the caption, the text and the chosen default to
    // stderr in exactly this form.
    EXPECT_NE(err.find("movane: box [cap] text -> no\n"), std::string::npos);
}

TEST(Processes, ArgumentsArriveAsTheyStandInTheFolderGiven)
{
    std::string dir = tempFolder();
    // Arguments holding shell syntax, both kinds of quote and an empty string. Each must reach the
    // program as one unchanged argument.
    std::vector<std::string> args = {"a b", "$(touch pwned)", ";x", "`y`", "'z'", ""};
    int code = -1;
    // The program runs in dir, which is why out.txt appears there. "sh" becomes $0, so the
    // arguments after it fill "$@".
    ASSERT_EQ(processStartIn("/bin/sh", {"-c", "printf '%s|' \"$@\" > out.txt; pwd >> out.txt", "sh"}, dir, true, &code), 0);
    EXPECT_EQ(code, 0);
    std::vector<std::string> full = {"-c", "printf '%s|' \"$@\" > out.txt", "sh"};
    full.insert(full.end(), args.begin(), args.end());
    ASSERT_EQ(processStartIn("/bin/sh", full, dir, true, &code), 0);
    // Each argument is followed by '|', so the empty last argument shows as the final "||". The
    // second run replaced the file, so pwd's line is gone.
    EXPECT_EQ(readAll(dir + "/out.txt"), "a b|$(touch pwned)|;x|`y`|'z'||");
    // No file of that name exists, so the $(...) text was never run by a shell.
    EXPECT_NE(access((dir + "/pwned").c_str(), F_OK), 0);
    // A program that does not exist is reported as -1.
    EXPECT_EQ(processStartIn(dir + "/missing", {}, dir, true, &code), -1);
    // Not waited for: reaped later, and no zombie is left behind.
    ASSERT_EQ(processStartIn("/bin/true", {}, dir, false), 0);
    // Gives the child time to exit before processReapFinished collects it.
    usleep(200000);
    processReapFinished();
}

TEST(Processes, ExecutableLookupFollowsTheDesktopFiles)
{
    // A stand-in xdg-mime first on PATH, a .desktop file in the user's data folder and
    // the program it names on PATH.
    std::string dir = tempFolder();
    std::string bin = dir + "/bin", apps = dir + "/data/applications";
    ASSERT_EQ(hostMakeDirs(bin), hostOk);
    ASSERT_EQ(hostMakeDirs(apps), hostOk);
    // The fake xdg-mime maps *.txt to text/plain and text/plain to editor.desktop, and fails for
    // any other file, so only notes.txt can be resolved.
    std::ofstream(bin + "/xdg-mime") << "#!/bin/sh\n"
                                        "case \"$2\" in\n"
                                        "filetype) case \"$3\" in *.txt) echo text/plain;; *) exit 1;; esac;;\n"
                                        "default) [ \"$3\" = text/plain ] && echo editor.desktop;;\n"
                                        "esac\n";
    std::ofstream(bin + "/my-editor") << "#!/bin/sh\n";
    chmod((bin + "/xdg-mime").c_str(), 0755);
    chmod((bin + "/my-editor").c_str(), 0755);
    std::ofstream(apps + "/editor.desktop") << "[Desktop Entry]\nName=Editor\nExec=my-editor --new %F\n";
    // PATH and XDG_DATA_HOME are saved so they can be restored at the end for later tests in the
    // same process.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* oldData = std::getenv("XDG_DATA_HOME");
    std::string keptData = oldData ? oldData : "";
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    // The result is the full path of the Exec line's first word as found on PATH, without its
    // options.
    EXPECT_EQ(executableForFile(dir + "/notes.txt"), bin + "/my-editor");
    // .xyz has no type in the fake xdg-mime, so no program is found.
    EXPECT_EQ(executableForFile(dir + "/picture.xyz"), "");
    std::remove((bin + "/my-editor").c_str());
    EXPECT_EQ(executableForFile(dir + "/notes.txt"), "");  // Exec names no program on PATH
    setenv("PATH", oldPath.c_str(), 1);
    if (oldData)
        setenv("XDG_DATA_HOME", keptData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST(Clipboard, TextForTheScripts)
{
    // 2000 characters with tabs and line breaks: 1024 bytes, no control characters.
    std::string utf8;
    for (int i = 0; i < 500; ++i)
        utf8 += "ab\t\r\n";
    // The input is 2500 bytes of "ab" with tab, CR and LF, then 1500 'c's. The result is cut to
    // 1024 bytes, and none of the three control characters is left.
    std::string text = clipboardTextToEngine(utf8 + std::string(1500, 'c'));
    EXPECT_EQ(text.size(), 1024u);
    EXPECT_EQ(text.find_first_of("\t\r\n"), std::string::npos);
    // Double-byte characters are never split at the limit; no CP932 form reads '?'.
    std::string kana;
    for (int i = 0; i < 1023; ++i)
        kana += "a";
    kana += "\xE3\x81\x82";  // あ: two bytes, does not fit after 1023
    // 1023 ASCII bytes plus a character that needs two bytes in the engine's encoding. Adding it
    // would reach 1025 bytes, so it is dropped whole.
    EXPECT_EQ(clipboardTextToEngine(kana).size(), 1023u);
    // A four-byte UTF-8 sequence with no double-byte form becomes a single '?'.
    EXPECT_EQ(clipboardTextToEngine("x\xF0\x9F\x98\x80y"), "x?y");
    EXPECT_EQ(clipboardTextToEngine("\xE3\x81\x82"), "\x82\xA0");
}

}  // namespace
