#include "media/mpeg_type.h"

#include "platform/hostfs.h"

int mpegTypeOfBytes(const uint8_t* b, size_t count)
{
    // A program stream opens with a pack header: 00 00 01 BA, then the system clock
    // field whose top bits tell the versions apart (0010 MPEG-1, 01 MPEG-2).
    if (count < 5 || b[0] != 0 || b[1] != 0 || b[2] != 1 || b[3] != 0xBA)
        return mpegTypeOther;
    if (b[4] >= 0x20 && b[4] <= 0x2F)
        return mpegType1;
    return b[4] >= 0x40 ? mpegType2 : mpegTypeOther;
}

int mpegTypeOfFile(const std::string& base, const char* sjisName)
{
    std::string path;
    if (hostMapPath(base, sjisName, path) != hostOk || !hostIsFile(path))
        return mpegTypeMissing;
    int64_t size = hostFileSize(path);
    if (size < 0)
        return mpegTypeMissing;
    uint8_t head[5] = {};
    size_t count = size < 5 ? size_t(size) : 5;
    if (count > 0 && hostReadAt(path, 0, head, count) != hostOk)
        return mpegTypeMissing;
    return mpegTypeOfBytes(head, count);
}
