// The colour-table cache "data/colormap.bin": any bytes, packed or not, read
// through the library's unpacker. Only a whole cache may count as read.
#include <cstdlib>

#include "data.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_write_file("colormap.bin", data, size);
    // A cache holds COLORMAP_CACHE_BYTES, and unpacking can at most multiply
    // a file by nine, so a small file read as whole is a fault of the reader.
    bool read = read_color_cache("colormap.bin");
    if (read && static_cast<long>(size) * 9 < COLORMAP_CACHE_BYTES / 2)
        std::abort();
    return 0;
}
