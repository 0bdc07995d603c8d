// Writing pack archives: mvtool's packer, the title build (mvtool build writes its
// output into a pack by default) and the tests all make packs through this.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/pack_format.h"
#include "formats/pack_names.h"

struct PackInput {
    std::string name;            // member name, CP932; canonicalised by the writer
    std::vector<uint8_t> bytes;  // the file's contents
    int type = -1;               // file type code; -1 = from the name's extension
    int storage = -1;            // packStored, packZlib, or -1 = the options' rule
};

enum class PackCompression {
    automatic,  // zlib when it saves at least 1/16 of the bytes, otherwise stored
    always,     // zlib for every member
    never,      // every member stored
};

struct PackWriteOptions {
    PackNameCodec names = defaultPackNameCodec();
    PackCompression compression = PackCompression::automatic;
    bool repairRecords = true;                // parity and block checks per member
    int32_t version = packVersionCurrent;     // written into the header
};

// Lays out a pack in memory: header, entry table (members sorted by canonical name),
// then each member's stored bytes followed by its repair record. 0, or -1 with a
// reason in error (a name that is empty, too long or given twice; a member over
// 4 GiB; more members than a pack may hold).
int buildPackImage(const std::vector<PackInput>& members, const PackWriteOptions& options, std::vector<uint8_t>& image,
                   std::string& error);

// buildPackImage, written to outPath (a host path) through a temporary file that
// replaces it only when complete.
int writePack(const std::vector<PackInput>& members, const std::string& outPath, const PackWriteOptions& options,
              std::string& error);
