/*
 * Collects memory figures from the engine's own counters, the C library's heap and the kernel's
 * /proc files, and formats them as text. measureMemory fills a MemoryBreakdown that describeMemory
 * turns into one line, while describeLargeMappings makes its own pass over smaps. The sources are
 * read one after another, not at one instant, and they overlap: a cached texture's bytes are also
 * heap or resident pages, so the figures must not be added together. A source that cannot be read
 * leaves its fields at 0.
 */
#include "engine/core/MemoryReport.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/TextureCache.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/render/Texture2D.h"

#include <cstdio>
#include <cstdlib> // defines __GLIBC__ where it is the C library
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {
namespace {

// Sums the Rss of /proc/self/smaps by the kind of each mapping.
void readSmaps(MemoryBreakdown& m) {
    FILE* file = std::fopen("/proc/self/smaps", "r");
    if (!file) return;
    char line[512];
    // Set by a mapping's first line and kept for the Rss line that follows it.
    enum class Kind { File, MainHeap, Anonymous } kind = Kind::Anonymous;
    while (std::fgets(line, sizeof line, file)) {
        unsigned long kb = 0;
        // The space in the format matches any run of blanks, so the padded number still parses.
        if (std::sscanf(line, "Rss: %lu kB", &kb) == 1) {
            const size_t bytes = static_cast<size_t>(kb) * 1024;
            m.residentTotal += bytes;
            if (kind == Kind::File) m.residentFiles += bytes;
            else if (kind == Kind::MainHeap) m.residentMainHeap += bytes;
            else m.residentAnonymous += bytes;
            continue;
        }
        // A mapping's first line: "start-end perms offset dev inode [path]"; field names end in ':'.
        const char* colon = std::strchr(line, ':');
        const char* space = std::strchr(line, ' ');
        // "Rss:   12 kB" has its colon before the first space and is a field; in "7f00-7f10 r-xp 0
        // 08:01 42 /lib/x.so" the first colon is in the device number, after a space.
        if (colon && (!space || colon < space)) continue;
        char path[400] = "";
        unsigned long inode = 0;
        // One converted value is enough, since a mapping without a path yields only the inode.
        if (std::sscanf(line, "%*s %*s %*s %*s %lu %399s", &inode, path) < 1) continue;
        // [heap] has inode 0 as well, so without this test it would be counted as anonymous.
        if (std::strcmp(path, "[heap]") == 0) kind = Kind::MainHeap;
        else if (inode != 0) kind = Kind::File;
        else kind = Kind::Anonymous;
    }
    std::fclose(file);
}

std::string largeAnonymousMappings(size_t atLeast) {
    std::string out;
    FILE* file = std::fopen("/proc/self/smaps", "r");
    if (!file) return out;
    char line[512];
    bool anonymous = false;
    char range[128] = "";
    char path[400] = "";
    while (std::fgets(line, sizeof line, file)) {
        unsigned long kb = 0;
        if (std::sscanf(line, "Rss: %lu kB", &kb) == 1) {
            // Inode 0 is the only test here, so [heap] and [stack] are listed too, unlike in
            // readSmaps, which counts [heap] apart.
            if (anonymous && kb * 1024 >= atLeast) {
                char size[64];
                std::snprintf(size, sizeof size, " rss %.2f MB\n", double(kb) / 1024.0);
                out += std::string("  mapping ") + range + " " + path + size;
            }
            continue;
        }
        const char* colon = std::strchr(line, ':');
        const char* space = std::strchr(line, ' ');
        if (colon && (!space || colon < space)) continue;
        unsigned long inode = 0;
        // The buffer outlives the loop pass for the Rss line's sake; uncleared, a mapping without
        // a path would show the previous one's.
        path[0] = 0;
        if (std::sscanf(line, "%127s %*s %*s %*s %lu %399s", range, &inode, path) < 2) continue;
        anonymous = inode == 0;
    }
    std::fclose(file);
    return out;
}

double mb(size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

} // namespace

std::string describeLargeMappings() { return largeAnonymousMappings(512 * 1024); }

MemoryBreakdown measureMemory() {
    MemoryBreakdown m;
    Director& director = Director::getInstance();
    // With no running scene the cast of a null pointer gives null, so this reads false.
    m.inTransition = dynamic_cast<TransitionScene*>(director.getRunningScene()) != nullptr;
    m.sceneRetiring = director.isSceneRetiring();
    const Texture2D::LiveBytes live = Texture2D::liveBytes();
    m.textures = live.textures;
    m.textureDeviceBytes = live.deviceBytes;
    m.textureCpuBytes = live.cpuBytes;
    m.renderTargets = live.renderTargets;
    m.renderTargetBytes = live.renderTargetBytes;
    TextureCache& cache = TextureCache::getInstance();
    m.cacheBytes = cache.getMemoryBytes();
    // Leaves out prepared textures the cache also holds, though the count below includes them: 3
    // prepared with 0 bytes is possible.
    m.preparedBytes = cache.getPreparedMemoryBytes();
    m.preparedCount = cache.getPreparedImageCount();
    m.keptCopyBytes = RenderTexture::keptCopyBytes();
    m.soundBytes = AudioEngine::cachedSoundBytes();
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    // mallinfo2 came with glibc 2.33; elsewhere the three heap fields stay 0.
    const struct mallinfo2 heap = mallinfo2();
    m.heapInUse = heap.uordblks;
    m.heapFree = heap.fordblks;
    m.heapMmapped = heap.hblkhd;
#endif
    readSmaps(m);
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned long kb = 0;
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %lu kB", &kb) == 1) m.residentPeak = static_cast<size_t>(kb) * 1024;
        std::fclose(status);
    }
    return m;
}

std::string describeMemory(const MemoryBreakdown& m) {
    // snprintf cuts a longer line to 699 characters and still ends it with a null.
    char text[700];
    std::snprintf(
        text, sizeof text,
        "%stextures %ld (device %.1f MB, cpu %.1f MB; cache %.1f MB) prepared %zu (%.1f MB) "
        "render targets %ld (device %.1f MB, copies %.1f MB) sounds %.1f MB heap in use %.1f MB "
        "free %.1f MB mapped %.1f MB; resident %.1f MB: files %.1f, [heap] %.1f, anonymous %.1f; peak so far %.1f MB",
        m.inTransition    ? "(in a transition) "
        : m.sceneRetiring ? "(the old scene still held) "
                          : "",
        m.textures, mb(m.textureDeviceBytes), mb(m.textureCpuBytes), mb(m.cacheBytes), m.preparedCount,
        mb(m.preparedBytes), m.renderTargets, mb(m.renderTargetBytes), mb(m.keptCopyBytes), mb(m.soundBytes),
        mb(m.heapInUse), mb(m.heapFree), mb(m.heapMmapped), mb(m.residentTotal), mb(m.residentFiles),
        mb(m.residentMainHeap), mb(m.residentAnonymous), mb(m.residentPeak));
    return text;
}

} // namespace engine
