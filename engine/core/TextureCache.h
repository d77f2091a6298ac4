// The texture cache: one texture per full path, shared by every sprite that shows that image.
// removeAllTextures() drops the cache's references; removeUnusedTextures() drops the textures that
// no node holds any more. Either frees the pixels and the GPU copy of every texture nobody holds.
//
// addImage reads the file and its header on the calling (main) thread, so the texture has its real
// size at once, and hands the pixel decode to the decode threads; the pixels are awaited when they are
// first needed, or by waitForPendingDecodes(), which the director calls before it draws each frame.
#pragma once

#include "engine/render/Texture2D.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class TextureCache {
public:
    static TextureCache& getInstance();

    // Looks `file` up through the search paths, decodes it once and keeps it. Null (with a log line)
    // when the file is missing, unreadable or not an image whose size its header gives; a file whose
    // header reads but whose pixels do not decode gives a texture of that size that draws nothing.
    Texture2D* addImage(const std::string& file);
    Texture2D* getTextureForKey(const std::string& file) const;
    // Replaces the entry for `key` with a texture made elsewhere (e.g. from a rendered picture).
    void addTexture(const std::string& key, Texture2D* texture);

    void removeAllTextures();
    void removeUnusedTextures();
    void removeTextureForKey(const std::string& file);
    size_t getTextureCount() const { return _textures.size(); }
    size_t getMemoryBytes() const;
    // The full paths of the cached textures (benchmarks and tests).
    std::vector<std::string> getTextureKeys() const;

    // Blocks until every decode started by addImage has ended, and logs each failure (once). With
    // `upload` (the director, when its view draws with GL) each texture still in the cache is uploaded
    // as soon as its own decode has ended, while the larger ones are still decoding.
    void waitForPendingDecodes(bool upload = false);
    size_t getPendingDecodeCount() const { return _pending.size(); }

private:
    TextureCache() = default;
    ~TextureCache();
    std::unordered_map<std::string, RefPtr<Texture2D>> _textures; // by full path
    // Decodes started and not yet waited for (a texture may have been dropped since).
    std::vector<std::shared_ptr<ImageDecodeTask>> _pending;
};

} // namespace engine
