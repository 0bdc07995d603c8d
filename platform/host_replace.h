// Replacing a file that is cheap to make again (a picture the title saves): as
// hostWriteFileAtomic, a temporary file renamed over the old one, so a failed write
// never leaves half a file and the old one stays on failure, but without flushing the
// file and its folder to disk, which costs more than encoding a small picture. Saves
// and settings keep hostWriteFileAtomic.
#pragma once
#include <cstddef>
#include <string>

// hostOk, hostNotFound (no such folder) or hostIoError.
int hostReplaceFile(const std::string& path, const void* data, size_t size);
