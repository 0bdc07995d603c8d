// The key store that stands in for the registry: paths, lookups and deletes.
#include <gtest/gtest.h>

#include <string>

#include "services/key_store.h"

namespace {

// Registry-style text shared by the tests. It holds bracketed key lines and name = value lines,
// comments starting with ';' or '#', and mixed CR LF and LF endings. '@' names the default value,
// a quoted value keeps its inner blanks, and one key is written with a trailing backslash.
const std::string store =
    "; comment\n"
    "[HKEY_CURRENT_USER\\Software\\Maker\\Title]\r\n"
    "InstallPath = /games/title\r\n"
    "@ = default text\n"
    "Quoted = \"  two ends  \"\n"
    "# another comment = not a value\n"
    "[HKEY_CURRENT_USER\\Software\\Maker\\Title\\Sub\\]\n"
    "Deep=1\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Other]\n"
    "Only = here\n";

// Only the exact upper-case root names are accepted, and a root alone is not a path. Forward
// slashes become backslashes and a trailing separator is dropped.
TEST(KeyStore, RootsAreCheckedAsWritten)
{
    struct Case {
        const char* path;
        int result;
        const char* normalized;
    } cases[] = {
        {"HKEY_CURRENT_USER\\Software\\X", 0, "HKEY_CURRENT_USER\\Software\\X"},
        {"HKEY_LOCAL_MACHINE/Software/X/", 0, "HKEY_LOCAL_MACHINE\\Software\\X"},
        {"HKEY_DYN_DATA\\a", 0, "HKEY_DYN_DATA\\a"},
        {"hkey_current_user\\Software", -1, ""},
        {"HKEY_CURRENT_USERS\\x", -1, ""},
        {"HKEY_CURRENT_USER", -1, ""},
        {"Software\\X", -1, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(keyStoreNormalizePath(c.path, out), c.result) << c.path;
        // out is checked only on success, since the cases promise nothing about it after -1.
        if (c.result == 0) {
            EXPECT_EQ(out, c.normalized);
        }
    }
}

// Key and value names match regardless of case, and the empty name finds '@'. A value belongs to
// its own key only, not to its parent or to the same path under another root. A '#' line is never
// a value.
TEST(KeyStore, FindsValuesWithoutCaseBelowTheRoot)
{
    struct Case {
        const char* key;
        const char* name;
        int result;
        const char* value;
    } cases[] = {
        {"HKEY_CURRENT_USER\\Software\\Maker\\Title", "InstallPath", 0, "/games/title"},
        {"HKEY_CURRENT_USER\\SOFTWARE\\maker\\TITLE", "installpath", 0, "/games/title"},
        {"HKEY_CURRENT_USER\\Software\\Maker\\Title", "", 0, "default text"},
        {"HKEY_CURRENT_USER\\Software\\Maker\\Title", "Quoted", 0, "  two ends  "},
        {"HKEY_CURRENT_USER\\Software\\Maker\\Title\\Sub", "deep", 0, "1"},
        {"HKEY_CURRENT_USER\\Software\\Maker\\Title", "Deep", -1, ""},
        {"HKEY_CURRENT_USER\\Software\\Maker\\Title", "# another comment", -1, ""},
        {"HKEY_LOCAL_MACHINE\\Software\\Maker\\Title", "InstallPath", -1, ""},
        {"HKEY_LOCAL_MACHINE\\Software\\Other", "Only", 0, "here"},
    };
    for (const Case& c : cases) {
        std::string value;
        EXPECT_EQ(keyStoreFind(store, c.key, c.name, value), c.result) << c.key << " " << c.name;
        if (c.result == 0) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(KeyStore, DeletesValuesAndKeysWithoutSubkeys)
{
    // The deletes work on a copy so the shared text stays the same for the other tests.
    std::string s = store, value;
    EXPECT_TRUE(keyStoreDeleteValue(s, "HKEY_CURRENT_USER\\software\\maker\\title", "INSTALLPATH"));
    EXPECT_EQ(keyStoreFind(s, "HKEY_CURRENT_USER\\Software\\Maker\\Title", "InstallPath", value), -1);
    EXPECT_EQ(keyStoreFind(s, "HKEY_CURRENT_USER\\Software\\Maker\\Title", "Quoted", value), 0);
    // Deleting a value that is already gone returns false.
    EXPECT_FALSE(keyStoreDeleteValue(s, "HKEY_CURRENT_USER\\Software\\Maker\\Title", "InstallPath"));

    // A key with a subkey stays; once the subkey is gone it can go.
    EXPECT_FALSE(keyStoreDeleteKey(s, "HKEY_CURRENT_USER\\Software\\Maker\\Title"));
    // The stored key name ends in a backslash, yet the plain path still matches it.
    EXPECT_TRUE(keyStoreDeleteKey(s, "HKEY_CURRENT_USER\\Software\\Maker\\Title\\Sub"));
    EXPECT_TRUE(keyStoreDeleteKey(s, "HKEY_CURRENT_USER\\Software\\Maker\\Title"));
    EXPECT_EQ(keyStoreFind(s, "HKEY_CURRENT_USER\\Software\\Maker\\Title", "Quoted", value), -1);
    // Only the leading comment and the other root's key remain, byte for byte. Each deleted key
    // lost its header and all of its value and comment lines, CR LF ones included.
    EXPECT_EQ(s, "; comment\n[HKEY_LOCAL_MACHINE\\Software\\Other]\nOnly = here\n");
    // A key that does not exist gives false.
    EXPECT_FALSE(keyStoreDeleteKey(s, "HKEY_CURRENT_USER\\Nothing"));
}

}  // namespace
