// The one allocator behind every list's growth and every record made with
// realloc, in the engine and the game alike, so that a test can make any of
// those allocations fail or move from one place.
#ifndef RUVO_ALLOC_H
#define RUVO_ALLOC_H

#include <cstddef>

// realloc(block, size) through the seam below; callers never pass size 0
// (an emptied array is freed with free).
void *ALLOC_Realloc(void *block, std::size_t size);

// Test seam: the function ALLOC_Realloc calls, with its arguments. NULL
// restores realloc.
typedef void *(*ALLOC_REALLOC)(void *block, std::size_t size);
void ALLOC_SetRealloc(ALLOC_REALLOC fn);

#endif
