// The shared allocator and its test seam.
#include "alloc.h"

#include <cstdlib>

static ALLOC_REALLOC realloc_fn = std::realloc;

void *ALLOC_Realloc(void *block, std::size_t size)
{
    return realloc_fn(block, size);
}

void ALLOC_SetRealloc(ALLOC_REALLOC fn)
{
    realloc_fn = fn ? fn : std::realloc;
}
