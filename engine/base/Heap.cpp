#include "engine/base/Heap.h"

#include <cstdlib> // defines __GLIBC__ where it is the C library

#if defined(__GLIBC__) || defined(__ANDROID__)
#include <malloc.h>
#endif

namespace engine {

void giveFreeHeapPagesBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#elif defined(__ANDROID__) && defined(M_PURGE)
    mallopt(M_PURGE, 0);
#endif
}

void returnLargeBlocksToTheSystem() {
#if defined(__GLIBC__)
    // A fixed threshold also stops the C library from raising it after each large block freed.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

} // namespace engine
