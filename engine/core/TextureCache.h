// The texture cache: one texture per full path, shared by every sprite that shows that image.
// removeAllTextures() drops the cache's references; removeUnusedTextures() drops the textures that
// no node holds any more. Either frees the pixels and the GPU copy of every texture nobody holds.
#pragma once

#include "engine/render/Texture2D.h"

#include <string>
#include <unordered_map>

namespace engine {

class TextureCache {
public:
    static TextureCache& getInstance();

    // Looks `file` up through the search paths, decodes it once and keeps it. Null (with a log line)
    // when the file is missing or cannot be decoded.
    Texture2D* addImage(const std::string& file);
    Texture2D* getTextureForKey(const std::string& file) const;
    // Replaces the entry for `key` with a texture made elsewhere (e.g. from a rendered picture).
    void addTexture(const std::string& key, Texture2D* texture);

    void removeAllTextures();
    void removeUnusedTextures();
    void removeTextureForKey(const std::string& file);
    size_t getTextureCount() const { return _textures.size(); }
    size_t getMemoryBytes() const;

private:
    TextureCache() = default;
    ~TextureCache();
    std::unordered_map<std::string, Texture2D*> _textures; // by full path, retained
};

} // namespace engine
