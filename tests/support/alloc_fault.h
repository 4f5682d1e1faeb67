// Allocation failures on demand through the engine's allocator seam. A
// fixture that arms one calls allow_allocations() in its tear-down.
#ifndef RUVO_TESTS_ALLOC_FAULT_H
#define RUVO_TESTS_ALLOC_FAULT_H

#include <cstddef>
#include <cstdlib>

#include "alloc.h"

namespace alloc_fault {
inline int calls = 0;     // allocations since fail_allocation()
inline int fail_at = -1;  // the one of them that fails
inline void *refusing(void *, std::size_t) { return nullptr; }
inline void *counting(void *block, std::size_t size)
{
    return calls++ == fail_at ? nullptr : std::realloc(block, size);
}
}  // namespace alloc_fault

// Every allocation fails from now on.
inline void refuse_allocations()
{
    ALLOC_SetRealloc(alloc_fault::refusing);
}

// Only allocation number `call` from now on fails, counted from 0.
inline void fail_allocation(int call)
{
    alloc_fault::calls = 0;
    alloc_fault::fail_at = call;
    ALLOC_SetRealloc(alloc_fault::counting);
}

// Allocations go to realloc again.
inline void allow_allocations()
{
    ALLOC_SetRealloc(nullptr);
}

#endif
