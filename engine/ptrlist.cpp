// The allocator behind the engine's pointer lists.
#include "ptrlist.h"

static PTRLIST_REALLOC list_realloc = std::realloc;

void *ptrlist_realloc(void *block, std::size_t size)
{
    return list_realloc(block, size);
}

void ptrlist_set_realloc(PTRLIST_REALLOC fn)
{
    list_realloc = fn ? fn : std::realloc;
}
