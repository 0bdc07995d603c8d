// Arbitrary bytes through the .mcg reader, with one worker or two (by the input's
// length), so both the in-order and the two-worker decode see every input shape.
#include "fuzz/picture_fuzz_common.h"
#include "graphics/picture.h"
#include "present/worker_pool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The pool is made once; an odd length bypasses it as a one-worker pool would.
    static const int workers = (registerPictureJobs(), startWorkers(2, 2));
    (void)workers;
    if (size & 1) {
        stopWorkers();
        fuzzPictureDecode(data, size, fileTypeMcg);
        startWorkers(2, 2);
    } else {
        fuzzPictureDecode(data, size, fileTypeMcg);
    }
    return 0;
}
