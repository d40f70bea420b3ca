#include "core/freed_heap.h"

#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vek {

void giveBackFreedHeap()
{
#if defined(__GLIBC__)
    // Every arena in turn, and the whole free pages inside them, not only the top of the heap.
    malloc_trim(0);
#endif
}

} // namespace vek
