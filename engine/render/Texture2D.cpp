/*
 * Builds textures from ready images, finished or running decodes and existing device names, and
 * moves their pixels from CPU memory to the installed device when the name is first asked for.
 * Each creator that allocates also counts the texture as live and autoreleases it. A pending
 * decode is settled either by waitForPixels, which takes the whole image, or by
 * uploadAsPartsArrive, which sends finished rows ahead of the rest; both clear _pending. The
 * device pointer is shared by all textures and read afresh at each call, so names are created and
 * destroyed through whichever device is installed at that moment.
 */
#include "engine/render/Texture2D.h"

#include "engine/base/Log.h"

#include <atomic>
#include <vector>

namespace engine {
namespace {
TextureDevice* g_device = nullptr;
std::atomic<long> g_liveTextures{0};
} // namespace

void setTextureDevice(TextureDevice* device) { g_device = device; }
TextureDevice* getTextureDevice() { return g_device; }

Texture2D* Texture2D::createWithImage(Image image, const std::string& path) {
    if (image.empty()) return nullptr;
    premultiplyAlpha(image);
    return createWithPremultipliedImage(std::move(image), path);
}

Texture2D* Texture2D::createWithPremultipliedImage(Image image, const std::string& path,
                                                   std::shared_ptr<const TexelRows> rows) {
    if (image.empty()) return nullptr;
    auto* texture = new Texture2D();
    texture->_width = image.width;
    texture->_height = image.height;
    texture->_opaque = image.opaque;
    // The scan takes a texel count, hence the division: a 2 x 2 image has 16 bytes and 4 texels. A
    // translucent image skips the scan and keeps _colour at 0.
    texture->_oneColour = image.opaque &&
                          engine::isOneColour(image.rgba.data(), image.rgba.size() / 4, texture->_colour);
    // This and the scan above read image.rgba, so both must come before the pixels are moved out
    // below.
    if (!image.opaque)
        texture->_rows = rows ? std::move(rows) : findTexelRows(image.rgba.data(), image.width, image.height);
    texture->_pixels = std::move(image.rgba);
    texture->_path = path;
    ++g_liveTextures;
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithDecodedImage(Image image, const std::string& path, const ImageDecodeTask& decode) {
    if (image.empty()) return nullptr;
    auto* texture = new Texture2D();
    texture->_width = image.width;
    texture->_height = image.height;
    texture->_opaque = image.opaque;
    texture->_oneColour = image.opaque && decode.isOneColour(texture->_colour);
    if (!image.opaque) texture->_rows = decode.texelRows();
    texture->_pixels = std::move(image.rgba);
    texture->_path = path;
    ++g_liveTextures;
    texture->autorelease();
    return texture;
}

// With no pixels and no decode, a non-zero name is returned by getDeviceName as it is.
Texture2D* Texture2D::createWithDeviceName(uint32_t name, int width, int height) {
    auto* texture = new Texture2D();
    texture->_width = width;
    texture->_height = height;
    texture->_deviceName = name;
    ++g_liveTextures;
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithPendingDecode(int width, int height, std::shared_ptr<ImageDecodeTask> decode,
                                              const std::string& path) {
    if (width <= 0 || height <= 0 || !decode) return nullptr;
    auto* texture = new Texture2D();
    texture->_width = width;
    texture->_height = height;
    texture->_pending = std::move(decode);
    texture->_path = path;
    ++g_liveTextures;
    texture->autorelease();
    return texture;
}

void Texture2D::waitForPixels() const {
    if (!_pending) return;
    // Emptying _pending first makes a second call return at once, while the local pointer keeps
    // the task alive until its image and error have been read.
    std::shared_ptr<ImageDecodeTask> decode = std::move(_pending);
    _pending = nullptr;
    decode->wait();
    Image image = decode->takeImage();
    std::string why;
    // A wrong size counts as failure, because the upload passes _width and _height along with the
    // pixel pointer: a texture announced as 64 x 64 whose image comes out 64 x 32 is marked
    // broken.
    if (!decode->succeeded()) why = decode->error();
    else if (image.width != _width || image.height != _height) why = "pixel size differs from the header";
    if (why.empty()) {
        _opaque = image.opaque;
        _oneColour = decode->isOneColour(_colour);
        _rows = image.opaque ? nullptr : decode->texelRows();
        _pixels = std::move(image.rgba);
        return;
    }
    _broken = true;
    _pixels.clear();
    if (decode->claimReport()) log("image undecodable: %s (%s)", decode->name().c_str(), why.c_str());
}

const PixelBuffer& Texture2D::getPixels() const {
    waitForPixels();
    return _pixels;
}

Texture2D::~Texture2D() {
    if (_deviceName && g_device) g_device->destroyTexture(_deviceName);
    --g_liveTextures;
}

void Texture2D::setAliasTexParameters() {
    // Remembered even before there is a name, since the upload hands _aliased to createTexture.
    _aliased = true;
    if (_deviceName && g_device) g_device->setTextureAliased(_deviceName, true);
}

void Texture2D::setAntiAliasTexParameters() {
    _aliased = false;
    if (_deviceName && g_device) g_device->setTextureAliased(_deviceName, false);
}

uint32_t Texture2D::getDeviceName() {
    // Without a device the decode is left pending and 0 is returned without waiting.
    if (_deviceName == 0 && g_device) waitForPixels();
    if (_deviceName == 0 && g_device && !_pixels.empty()) {
        _deviceName = g_device->createTexture(_width, _height, _pixels.data(), _aliased);
        // The CPU copy goes only once the device has given a name; after a 0 the pixels stay and
        // the next call tries again.
        if (_deviceName) {
            _pixels.clear();
            _pixels.shrink_to_fit();
        }
    }
    return _deviceName;
}

uint32_t Texture2D::uploadAsPartsArrive() {
    if (_deviceName || !g_device || !_pending || _pending->partCount() < 2) return getDeviceName();
    // A reference of its own, because the task is still used after _pending is cleared below.
    const std::shared_ptr<ImageDecodeTask> decode = _pending;
    // Creates storage without pixels. The name stays local until every row has arrived, so a
    // failed attempt never becomes the texture's name.
    const uint32_t name = g_device->createTexture(_width, _height, nullptr, _aliased);
    if (!name) return getDeviceName();
    const size_t parts = decode->partCount();
    std::vector<bool> sent(parts, false);
    size_t left = parts;
    bool ok = true;
    while (left > 0 && ok) {
        // Read before the scan: if 2 parts are done here and a third ends during the scan, the
        // wait below for seen + 1 = 3 is already met and its news is not slept through.
        const size_t seen = decode->partsDone();
        bool progress = false;
        for (size_t p = 0; p < parts && ok; ++p) {
            if (sent[p] || !decode->isPartDone(p)) continue;
            ok = g_device->updateTextureRows(name, decode->partFirstRow(p), _width, decode->partRows(p),
                                             decode->partPixels(p));
            sent[p] = true;
            --left;
            progress = true;
        }
        // A pass that sent something scans again before helping or waiting; the loop condition
        // ends the loop when nothing is left or an update failed.
        if (left == 0 || progress || !ok) continue;
        if (decode->isFinished()) break; // a part failed: the rest will not come this way
        if (!runOneQueuedImageDecode()) decode->waitForPartsDone(seen + 1);
    }
    decode->wait();
    if (ok && left == 0 && decode->succeeded() && decode->decodedInParts()) {
        _deviceName = name;
        _opaque = decode->isOpaque();
        _oneColour = decode->isOneColour(_colour);
        _rows = _opaque ? nullptr : decode->texelRows();
        _pending = nullptr;
        decode->takeImage(); // on the device now
        return _deviceName;
    }
    // _pending is still set and _deviceName still 0 here, so getDeviceName waits for the image and
    // uploads it whole.
    g_device->destroyTexture(name);
    return getDeviceName(); // the whole picture the ordinary way (or its failure)
}

size_t Texture2D::getMemoryBytes() const {
    // A pending decode counts as the pixels it is making.
    if (_pending) return static_cast<size_t>(_width) * _height * 4;
    // _pixels is emptied by the upload, so the picture is not counted twice: 256 x 128 gives
    // 131072 bytes before and after.
    return _pixels.size() + (_deviceName ? static_cast<size_t>(_width) * _height * 4 : 0);
}

long Texture2D::liveTextureCount() { return g_liveTextures.load(); }

} // namespace engine
