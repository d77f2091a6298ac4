#include "engine/core/TextureCache.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <vector>

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache(); // lives for the process
    return *cache;
}

TextureCache::~TextureCache() { removeAllTextures(); }

Texture2D* TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    FileUtils& files = FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(file);
    if (path.empty()) {
        logError("image not found: %s", file.c_str());
        return nullptr;
    }
    auto it = _textures.find(path);
    if (it != _textures.end()) return it->second.get();
    std::vector<uint8_t> data;
    if (!files.getDataFromFile(path, data)) {
        logError("image unreadable: %s", path.c_str());
        return nullptr;
    }
    Texture2D* texture = nullptr;
    int width = 0, height = 0;
    if (readImageSize(data.data(), data.size(), width, height) && imageSizeAllowed(width, height)) {
        // The size is known now; the pixels come from a decode thread.
        auto decode = decodeImageAsync(std::move(data), path, true, size_t(width) * size_t(height));
        _pending.push_back(decode);
        texture = Texture2D::createWithPendingDecode(width, height, std::move(decode), path);
    } else {
        // No usable header, or a picture past the budget: decode here, so the outcome (and the log
        // line) is known at once.
        Image image;
        std::string error;
        if (!decodeImage(data.data(), data.size(), image, &error)) {
            logError("image undecodable: %s (%s)", path.c_str(), error.c_str());
            return nullptr;
        }
        texture = Texture2D::createWithImage(std::move(image), path);
    }
    if (!texture) return nullptr;
    _textures.emplace(path, texture);
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = _textures.find(file);
    if (it != _textures.end()) return it->second.get();
    const std::string path = FileUtils::getInstance().fullPathForFilename(file);
    it = _textures.find(path);
    return it == _textures.end() ? nullptr : it->second.get();
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (texture) _textures[key] = texture;
}

void TextureCache::removeAllTextures() { _textures.clear(); }

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second->getReferenceCount() == 1) { // the cache's own reference only
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& file) {
    auto it = _textures.find(file);
    if (it == _textures.end()) it = _textures.find(FileUtils::getInstance().fullPathForFilename(file));
    if (it == _textures.end()) return;
    _textures.erase(it);
}

void TextureCache::waitForPendingDecodes(bool upload) {
    if (_pending.empty()) return;
    std::vector<std::shared_ptr<ImageDecodeTask>> pending;
    pending.swap(_pending);
    // Smallest first: while the large images are still decoding, the small ones that are done are
    // already uploaded (with a texture device), so the frame that needs them does not upload them all.
    // Pictures in segments go first all the same: their rows are uploaded part by part as the decode
    // threads finish them (the decode threads took them up first, being the largest).
    std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) {
        const bool aParts = a->partCount() > 1, bParts = b->partCount() > 1;
        if (aParts != bParts) return aParts;
        return a->cost() < b->cost();
    });
    upload = upload && getTextureDevice() != nullptr;
    for (const auto& decode : pending) {
        if (upload && decode->partCount() > 1) {
            auto it = _textures.find(decode->name());
            if (it != _textures.end() && it->second->getPendingDecode() == decode.get()) {
                it->second->uploadAsPartsArrive();
                continue;
            }
        }
        // Rather than sleep, take queued decodes off the pool's hands until this one is done.
        while (!decode->isFinished() && runOneQueuedImageDecode()) {
        }
        decode->wait();
        if (!decode->succeeded()) {
            if (decode->claimReport())
                logError("image undecodable: %s (%s)", decode->name().c_str(), decode->error().c_str());
            continue;
        }
        if (!upload) continue;
        auto it = _textures.find(decode->name());
        if (it != _textures.end() && it->second->getPendingDecode() == decode.get()) it->second->getDeviceName();
    }
}

std::vector<std::string> TextureCache::getTextureKeys() const {
    std::vector<std::string> keys;
    keys.reserve(_textures.size());
    for (const auto& entry : _textures) keys.push_back(entry.first);
    return keys;
}

size_t TextureCache::getMemoryBytes() const {
    size_t total = 0;
    for (const auto& entry : _textures) total += entry.second->getMemoryBytes();
    return total;
}

} // namespace engine
