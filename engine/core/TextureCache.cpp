#include "engine/core/TextureCache.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache(); // lives for the process
    return *cache;
}

TextureCache::~TextureCache() {
    dropPreparedImages();
    removeAllTextures();
}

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
    if (RefPtr<Texture2D> prepared = takePrepared(path)) {
        _textures.emplace(path, prepared);
        return prepared.get();
    }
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
        if (texture) texture->setFromFile();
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
        while (!decode->isFinished() && runOneQueuedImageDecode()) {}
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

void TextureCache::release(Prepared& p) {
    if (p.decode) p.decode->cancel(); // a decode not begun yet is not worth doing
    p.decode.reset();
    p.texture = nullptr;
}

void TextureCache::prepareImages(const std::vector<std::string>& files, bool beforeDevice) {
    if (!getTextureDevice() && !beforeDevice) return;
    FileUtils& fileUtils = FileUtils::getInstance();
    const std::string writable = fileUtils.getWritablePath();
    std::unordered_map<std::string, Prepared> next;
    std::vector<std::string> order;
    for (const std::string& file : files) {
        const std::string path = file.empty() ? std::string() : fileUtils.fullPathForFilename(file);
        if (path.empty() || next.count(path)) continue;
        // The game's own pictures change under the same name: they are read when asked for.
        if (!writable.empty() && path.compare(0, writable.size(), writable) == 0) continue;
        Prepared entry;
        if (auto old = _prepared.find(path); old != _prepared.end()) {
            entry = old->second;
            old->second = Prepared();
        } else if (auto cached = _textures.find(path); cached != _textures.end()) {
            entry.texture = cached->second;
        } else if (!stampOfFile(path).valid()) {
            continue; // not a file on disk (a packaged file read through the platform): asked for, it is read
        } else {
            entry.decode = ImageDecodeTask::readingFile(path, true);
            if (beforeDevice) decodeImageInBackground(entry.decode);
            else _toStart.push_back(entry.decode);
        }
        next.emplace(path, std::move(entry));
        order.push_back(path);
    }
    for (auto& old : _prepared) release(old.second);
    _prepared.swap(next);
    _preparedOrder.swap(order);
}

void TextureCache::dropPreparedImages() {
    for (auto& entry : _prepared) release(entry.second);
    _prepared.clear();
    _preparedOrder.clear();
    _toStart.clear();
    _armedDecodes = 0;
}

void TextureCache::startPreparedDecodes(bool armedOnly) {
    const size_t count = armedOnly ? std::min(_armedDecodes, _toStart.size()) : _toStart.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<ImageDecodeTask>& decode = _toStart[i];
        if (!decode->isFinished()) decodeImageInBackground(std::move(decode)); // a cancelled one is finished
    }
    _toStart.erase(_toStart.begin(), _toStart.begin() + static_cast<std::ptrdiff_t>(count));
    _armedDecodes = 0;
}

RefPtr<Texture2D> TextureCache::takePrepared(const std::string& path) {
    auto it = _prepared.find(path);
    if (it == _prepared.end()) return nullptr;
    Prepared entry = it->second;
    _prepared.erase(it);
    if (entry.texture && !entry.decode) {
        // Made ahead from this file, or kept from the cache: good while the file is the same one.
        if (!entry.stamp.valid() || entry.stamp == stampOfFile(path)) return entry.texture;
        return nullptr;
    }
    std::shared_ptr<ImageDecodeTask> decode = std::move(entry.decode);
    if (!decode) return nullptr;
    if (!decode->isFinished()) {
        // Not ready: read the ordinary way now, on the pool, rather than wait for the background.
        decode->cancel();
        return nullptr;
    }
    if (!decode->succeeded() || decode->fileStamp() != stampOfFile(path)) return nullptr;
    Image image = decode->takeImage();
    if (image.empty()) return nullptr;
    return RefPtr<Texture2D>(Texture2D::createWithDecodedImage(std::move(image), path, *decode));
}

void TextureCache::uploadPreparedImages(double budgetMs) {
    if (_prepared.empty() || !getTextureDevice()) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (const std::string& path : _preparedOrder) {
        auto it = _prepared.find(path);
        if (it == _prepared.end() || !it->second.decode || !it->second.decode->isFinished()) continue;
        Prepared& entry = it->second;
        std::shared_ptr<ImageDecodeTask> decode = std::move(entry.decode);
        if (!decode->succeeded()) continue; // asked for later, it is read again (and its failure logged)
        Image image = decode->takeImage();
        RefPtr<Texture2D> texture(Texture2D::createWithDecodedImage(std::move(image), path, *decode));
        if (!texture) continue;
        texture->getDeviceName(); // uploaded now, not in the frame that first shows it
        entry.texture = texture;
        entry.stamp = decode->fileStamp();
        if (std::chrono::duration<double, std::milli>(Clock::now() - start).count() >= budgetMs) break;
    }
}

size_t TextureCache::getPreparedImagesPending() const {
    size_t pending = 0;
    for (const auto& entry : _prepared)
        if (entry.second.decode && !entry.second.decode->isFinished()) ++pending;
    return pending;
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

size_t TextureCache::getPreparedMemoryBytes() const {
    size_t total = 0;
    for (const auto& entry : _prepared) {
        const Prepared& p = entry.second;
        if (p.texture) {
            if (_textures.count(entry.first) == 0) total += p.texture->getMemoryBytes();
        } else if (p.decode) {
            total += p.decode->heldBytes();
        }
    }
    return total;
}

} // namespace engine
