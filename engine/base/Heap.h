// The C library's heap and what stays resident of it.
//
// Memory freed by the game goes back to the heap, not to the system: the pages stay resident (counted
// against the process, on a phone a reason to be killed) until the heap hands them back. It does so by
// itself only for the top of its main area and for blocks mapped on their own; the free pages inside
// its areas (one for the main thread, more for threads that allocate) stay until giveFreeHeapPagesBack().
#pragma once

namespace engine {

// Hands every whole free page of every heap area back to the system (glibc: malloc_trim; Android:
// M_PURGE; elsewhere nothing). The areas keep their address space: a later allocation only faults its
// pages in again. Costs a walk over the free blocks: called when a scene has gone, not per frame.
void giveFreeHeapPagesBack();

// Before any thread starts: blocks of 1 MB and more (the bigger pictures, their rows read back) are
// mapped on their own and given back to the system as soon as they are freed. By default the C
// library raises that limit to the largest block freed so far, after which such blocks come from the
// heap areas and their pages stay resident after the scene that used them has gone. Play and the
// memory benchmarks use this setting alike.
void returnLargeBlocksToTheSystem();

} // namespace engine
