// Unordered arrays of record pointers with a fixed growth step, as kept by the
// particles, the ring effects, the star field and the warp rays. Engine-internal.
#ifndef RUVO_PTRLIST_H
#define RUVO_PTRLIST_H

#include <cstddef>
#include <cstdlib>

#include "alloc.h"

// Appends item; when capacity - count <= 1 the array first grows by step slots
// through ALLOC_Realloc. Returns false, changing nothing, when that growth fails.
template <typename T>
bool ptrlist_append(T **&list, int &count, int &capacity, T *item, int step)
{
    if (capacity - count <= 1) {
        T **grown = static_cast<T **>(ALLOC_Realloc(list, sizeof(T *) * (capacity + step)));
        if (!grown)
            return false;
        list = grown;
        capacity += step;
    }
    list[count++] = item;
    return true;
}

// Removes the first entry equal to item by moving the last entry into its slot.
// Returns false when item is not listed.
template <typename T>
bool ptrlist_remove(T **list, int &count, const T *item)
{
    for (int i = 0; i < count; i++) {
        if (list[i] == item) {
            list[i] = list[--count];
            list[count] = nullptr;
            return true;
        }
    }
    return false;
}

// Frees the array and empties the list.
template <typename T>
void ptrlist_free(T **&list, int &count, int &capacity)
{
    std::free(list);
    list = nullptr;
    count = 0;
    capacity = 0;
}

#endif
