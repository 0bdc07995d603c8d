// The two shared blocks between the runtime and the script compiler of a development
// folder. Block 1 (512 bytes) carries the hand-shake; block 2 (of the size the
// compiler announces) carries the compiled files, one record after the other:
// u32 name length (with its terminator), the CP932 name, u32 data length, the data.
// Fields are little-endian; the two flags at offsets 0 and 4 are read and written as
// atomics (acquire/release), since the other process polls them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace compilerlink {

// POSIX names are machine-wide; the lock object serialises whole links, and a block
// made by another user is refused.
constexpr const char* block1Name = "/MOVANECompilerFileMapObject";
constexpr const char* block2Name = "/MOVANECompilerFileMapObject2";
constexpr const char* lockName = "/MOVANECompilerLink.lock";

constexpr size_t block1Size = 512;
constexpr size_t readyFlag = 0;      // compiler: 1 when the files are ready
constexpr size_t block2Flag = 4;     // runtime: 1 when block 2 exists
constexpr size_t result = 12;        // compiler: 1 = the compilation succeeded
constexpr size_t fileCount = 16;     // compiler: records in block 2
constexpr size_t block2Bytes = 20;   // compiler: size of block 2 (0 means 16)
constexpr size_t linkVersion = 128;  // runtime: 554
constexpr size_t folder = 132;       // both: the data folder (UTF-8, zero-terminated)

constexpr uint32_t version = 554;
constexpr size_t folderCapacity = block1Size - folder;  // with the terminator
constexpr uint32_t block2EmptySize = 16;
constexpr uint32_t block2MaximumSize = 256u << 20;
constexpr uint32_t nameMaximum = 260;  // with the terminator

// The folder text at 132: 0 with the text, -1 when it is not terminated inside the
// block or is empty.
int readFolder(const uint8_t* block1, std::string& text);
// Writes text (at most folderCapacity - 1 bytes) zero-terminated at 132: 0, or -1
// when it does not fit.
int writeFolder(uint8_t* block1, const std::string& text);

// The announced size of block 2 (0 reads as 16).
uint32_t announcedBlock2Size(const uint8_t* block1);

// The flags, shared with the other process.
uint32_t loadFlag(const uint8_t* block, size_t offset);
void storeFlag(uint8_t* block, size_t offset, uint32_t value);

}  // namespace compilerlink
