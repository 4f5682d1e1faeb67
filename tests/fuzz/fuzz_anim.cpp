// The ANIM text of an animation bank: any bytes up to the first NUL, as the
// bank loader hands them over: nothing may be read past the text, and no
// number in it may overflow on the way into the bank's fixed-point fields.
#include <cstdlib>

#include "anim.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char *text = fuzz_text(data, size);
    ANIM *anim = create_anim();
    if (!anim)
        std::abort();
    parse_anim_properties(anim, text);
    std::free(anim->bitmaps);
    std::free(anim);
    std::free(text);
    return 0;
}
