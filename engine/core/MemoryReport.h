// Where the process's resident memory is, in one line (the launcher's --memory-report, the memory
// benchmark): the textures alive and who holds them, the render targets and their copies for a new
// context, the pictures prepared for the next scene, the decoded sounds, the heap's blocks in use and
// its free pages still resident, and the resident pages by kind of mapping.
//
// With a software GL driver (Mesa's llvmpipe) a texture's device copy is the process's own memory, as
// on a phone where the GPU's memory counts against the app: the report counts it so.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

struct MemoryBreakdown {
    // The running scene is a transition (both scenes held, and drawn), or the scene that left is still
    // to be let go (at the next frame).
    bool inTransition = false;
    bool sceneRetiring = false;
    // The engine's own accounts.
    long textures = 0;
    size_t textureDeviceBytes = 0; // device copies of pictures (files, labels, pictures made in code)
    size_t textureCpuBytes = 0;    // pixels kept on the CPU (pictures made in code, pending decodes)
    size_t cacheBytes = 0;         // of them, what the texture cache holds
    size_t preparedBytes = 0;      // pictures prepared for a scene still to come, outside the cache
    size_t preparedCount = 0;
    long renderTargets = 0;
    size_t renderTargetBytes = 0; // their textures' device copies
    size_t keptCopyBytes = 0;     // their copies for a new context
    size_t soundBytes = 0;        // decoded sounds kept for playing again
    // The C library's heap (0 where it cannot say).
    size_t heapInUse = 0;
    size_t heapFree = 0;    // free inside its areas (resident until handed back, or not)
    size_t heapMmapped = 0; // blocks mapped on their own
    // Resident pages by mapping (/proc/self/smaps; 0 where there is none).
    size_t residentTotal = 0;
    size_t residentPeak = 0;      // the most resident so far (VmHWM)
    size_t residentFiles = 0;     // shared libraries and other files mapped
    size_t residentMainHeap = 0;  // [heap]
    size_t residentAnonymous = 0; // every other anonymous mapping (heap areas of threads, large blocks,
                                  // the GL driver's own, threads' stacks)
};

MemoryBreakdown measureMemory();
// "textures 31 (device 12.3 MB, cpu 0.2 MB; cache 9.1 MB) prepared 19 (6.5 MB) ..." in megabytes.
std::string describeMemory(const MemoryBreakdown& m);
// The anonymous mappings of half a megabyte resident and more, one a line (address range, resident).
std::string describeLargeMappings();

} // namespace engine
