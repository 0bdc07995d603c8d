// A scratch title folder for one fuzzing run, removed when the fuzzer exits.
// Memory-backed when possible, since targets rewrite files in it on every input.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

inline const std::string& fuzzScratchFolder(const char* tag)
{
    static std::string folder;
    if (folder.empty()) {
        std::error_code ec;
        std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::filesystem::path p = base / (std::string("movane-fuzz-") + tag + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(p);
        folder = p.string();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    }
    return folder;
}
