// The texture cache: one texture per full path, shared by every sprite that shows that image.
// removeAllTextures() drops the cache's references; removeUnusedTextures() drops the textures that
// no node holds any more. Either frees the pixels and the GPU copy of every texture nobody holds.
//
// addImage reads the file and its header on the calling (main) thread, so the texture has its real
// size at once, and hands the pixel decode to the decode threads; the pixels are awaited when they are
// first needed, or by waitForPendingDecodes(), which the director calls before it draws each frame.
//
// Pictures of a scene still to come can be prepared while the current one plays (prepareImages): read
// and decoded on the decode threads behind every other decode, uploaded a few at a time after the
// frames, and kept apart from the cache, so the scenes' emptying of the cache leaves them. A texture of
// the cache that is on the list stays alive for it (a picture two scenes share is not made again).
// addImage then takes the prepared picture, as long as its file is still the one that was read.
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

    // ---- Pictures of a scene still to come ----
    // Starts preparing `files` (names looked up through the search paths, as addImage does). A new list
    // replaces the last: what is not on it any more is let go. Does nothing without a texture device
    // (logic tests), unless `beforeDevice` (a launcher that prepares the first scene's picture while
    // its window opens). Files of the writable folder (the game's own pictures) are never prepared.
    // The decodes wait until the frame that asked for them has been drawn and shown: the director arms
    // them after each frame drawn without a scene change pending (armPreparedDecodes) and starts the
    // armed ones as the next frame begins, unless a scene change is pending then
    // (startPreparedDecodes(true)). So a new scene's first frame, which the GL may still be drawing when
    // the director's frame has returned, never shares the cores with them.
    void prepareImages(const std::vector<std::string>& files, bool beforeDevice = false);
    void dropPreparedImages();
    void armPreparedDecodes() { _armedDecodes = _toStart.size(); }
    // Hands the prepared decodes to the decode threads: all of them, or only those armed.
    void startPreparedDecodes(bool armedOnly = false);
    // Prepared decodes not handed to the decode threads yet.
    size_t getPreparedDecodesWaiting() const { return _toStart.size(); }
    // Uploads prepared pictures whose decode has ended, for about `budgetMs` of this thread (the
    // director calls it after each frame it draws).
    void uploadPreparedImages(double budgetMs);
    size_t getPreparedImageCount() const { return _prepared.size(); }
    // Prepared pictures still being read and decoded.
    size_t getPreparedImagesPending() const;
    // Bytes the prepared pictures hold (decoded pixels waiting, uploaded textures) that the cache does not.
    size_t getPreparedMemoryBytes() const;

private:
    TextureCache() = default;
    ~TextureCache();
    struct Prepared {
        std::shared_ptr<ImageDecodeTask> decode; // until it has become `texture`
        RefPtr<Texture2D> texture;               // uploaded ahead, or kept from the cache
        FileStamp stamp;                         // the file the texture was made from (if made here)
    };
    // The prepared picture of `path` as a texture, or null (then the file is read the ordinary way).
    RefPtr<Texture2D> takePrepared(const std::string& path);
    static void release(Prepared& p);
    std::unordered_map<std::string, RefPtr<Texture2D>> _textures; // by full path
    // Decodes started and not yet waited for (a texture may have been dropped since).
    std::vector<std::shared_ptr<ImageDecodeTask>> _pending;
    std::unordered_map<std::string, Prepared> _prepared;    // by full path
    std::vector<std::shared_ptr<ImageDecodeTask>> _toStart; // prepared decodes not handed to the pool yet
    size_t _armedDecodes = 0;                               // how many of the first of them may start
    std::vector<std::string> _preparedOrder;                // the list's order, for the uploads
};

} // namespace engine
