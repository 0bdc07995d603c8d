/*
 * Opens a pack that starts at a given offset in a host file and serves reads relative to that
 * start, refusing any read that would leave the pack. readPackFileHeader builds on those reads: it
 * checks the magic before it asks for a full header, then the version and whether the table fits.
 * readPackTable runs that check before it sizes and reads the table, so every length it uses has
 * been checked against the pack's size.
 */
#include "resource/pack_file.h"

int PackFile::open(const std::string& hostPath, uint64_t baseOffset)
{
    if (file.open(hostPath) != hostOk)
        return -1;
    int64_t fileSize = file.size();
    // With a file of 5000 bytes and a baseOffset of 4000, the pack is 1000 bytes; a base past the
    // end is refused.
    if (fileSize < 0 || uint64_t(fileSize) < baseOffset) {
        file.close();
        return -1;
    }
    base = baseOffset;
    size = uint64_t(fileSize) - baseOffset;
    return 0;
}

int PackFile::readAt(uint64_t position, void* buffer, size_t length) const
{
    // The test uses a subtraction so that position plus length cannot overflow. With size 100,
    // position 90 and length 20, the check 10 < 20 refuses the read.
    if (position > size || size - position < length)
        return -1;
    return file.readAt(base + position, buffer, length) == hostOk ? 0 : -1;
}

PackTableStatus readPackFileHeader(const PackFile& pack, PackHeader& header)
{
    uint8_t bytes[packHeaderSize];
    if (pack.size < 4)
        return PackTableStatus::notAPack;
    if (pack.readAt(0, bytes, 4) != 0)
        return PackTableStatus::readError;
    // A file under four bytes, or one without the magic, counts as notAPack rather than damaged,
    // so a short unrelated file is skipped.
    if (!packHasMagic(bytes, 4))
        return PackTableStatus::notAPack;
    if (pack.size < packHeaderSize)
        return PackTableStatus::damaged;
    if (pack.readAt(0, bytes, packHeaderSize) != 0)
        return PackTableStatus::readError;
    header = readPackHeader(bytes);
    if (header.version < packVersionOldest)
        return PackTableStatus::tooOld;
    // The table must lie inside the pack and have room for its entries, so nothing
    // is allocated or counted from a damaged header.
    if (header.tableLength > pack.size - packHeaderSize ||
        uint64_t(header.entryCount) * packEntryFixedSize > header.tableLength)
        return PackTableStatus::damaged;
    return PackTableStatus::ok;
}

PackTableStatus readPackTable(const PackFile& pack, PackHeader& header, std::vector<uint8_t>& table)
{
    PackTableStatus status = readPackFileHeader(pack, header);
    if (status != PackTableStatus::ok)
        return status;
    // The header check has already bounded tableLength by the pack's size, so this allocation
    // never exceeds the pack.
    table.resize(header.tableLength);
    if (pack.readAt(packHeaderSize, table.data(), table.size()) != 0)
        return PackTableStatus::readError;
    return PackTableStatus::ok;
}
