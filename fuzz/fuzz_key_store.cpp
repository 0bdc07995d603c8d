// The key store on any file: lookups, value and key deletes never crash, and a delete
// never makes the text longer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/key_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string store(reinterpret_cast<const char*>(data), size);
    const char* keys[] = {"HKEY_CURRENT_USER\\Software\\A", "HKEY_LOCAL_MACHINE\\x", "HKEY_USERS\\a\\b"};
    for (const char* key : keys) {
        std::string value, path;
        if (keyStoreNormalizePath(key, path) != 0)
            std::abort();
        keyStoreFind(store, path, "name", value);
        keyStoreFind(store, path, "", value);
        std::string edited = store;
        keyStoreDeleteValue(edited, path, "name");
        if (edited.size() > store.size())
            std::abort();
        std::string removed = edited;
        keyStoreDeleteKey(removed, path);
        if (removed.size() > edited.size())
            std::abort();
    }
    return 0;
}
