// The datafile checker against any bytes: it must never read outside its
// input, and every file it accepts must load with the library's own loader
// without a crash, since that loader trusts every size and type it reads.
// Every object loaded is then used as the games use it (converted, turned,
// drawn with, made into colour tables, played), since the library's drawing,
// colour and sound functions trust the values inside it too.
// The memory walk and the file walk must agree on unpacked files.
//
// Packed files go to the loader too: the checker refuses a packed stream whose
// unpacking the file does not fix (findings/datcheck holds two that did crash
// the loader after other inputs), so what it walked is what the loader reads.
#include <cstdlib>

#include "dat_use.h"
#include "datcheck.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *file = "fuzz.dat";
    fuzz_write_file(file, data, size);

    int whole = datcheck_file(file, nullptr, 0);
    bool packed = size >= 4 && data[0] == 's' && data[1] == 'l' && data[2] == 'h' && data[3] == '!';
    if (!packed) {
        // Only a missing magic may differ: the file walk calls that "not a datafile" too.
        int in_memory = datcheck_buffer(data, static_cast<long>(size), nullptr, 0, nullptr, DATCHECK_ANY);
        if (in_memory != whole)
            std::abort();
    }
    if (whole == DATCHECK_OK) {
        DATAFILE *dat = load_datafile(file);
        if (dat) {
            datcheck_loaded(dat, nullptr, 0);
            use_datafile_like_the_games(dat);
            unload_datafile(dat);
        }
    }

    // A weapon file names single objects; the library then walks the file
    // up to that object and loads only it.
    static const char *const names[] = {"B", "D/B", "S"};
    for (const char *name : names) {
        if (datcheck_object(file, name, DATCHECK_ANY) != DATCHECK_OK)
            continue;
        DATAFILE *obj = load_datafile_object(file, name);
        if (!obj)
            std::abort();  // the checker found it, so the library must too
        DATAFILE list[2] = {*obj, {}};
        list[1].type = DAT_END;
        use_datafile_like_the_games(list);
        unload_datafile_object(obj);
    }
    return 0;
}
