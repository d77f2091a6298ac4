/*
 * Gives each texture one lazily made device copy and brings those copies back after the GL context
 * is lost. The factories fill in size, flags and source. Pixels then come either straight from an
 * image or from a pending decode that waitForPixels collects, and getDeviceName or
 * uploadAsPartsArrive turns them into a device name. Every texture registers itself in a
 * mutex-guarded set, which the loss, remake and memory report functions walk. After a loss the
 * order is forgetAllDeviceNames, then remakeAll, and the upload follows at the next getDeviceName.
 */
#include "engine/render/Texture2D.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace engine {
namespace {
// Not owned. Null means no upload takes place and names are dropped without a destroy call, so
// every use checks it first.
TextureDevice* g_device = nullptr;
std::atomic<long> g_liveTextures{0};

// Every texture alive, for the context's loss and remaking.
struct LiveTextures {
    std::mutex mutex;
    std::unordered_set<Texture2D*> all;
};
// Allocated once and never deleted, so a texture destroyed during static destruction can still
// lock the mutex and erase itself.
LiveTextures& liveTextures() {
    static LiveTextures* live = new LiveTextures(); // lives for the process
    return *live;
}
} // namespace

Texture2D::Texture2D() {
    ++g_liveTextures;
    LiveTextures& live = liveTextures();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.all.insert(this);
}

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
    // Only an opaque image is examined for a single colour. This and the row search below read
    // image.rgba, so both must come before the move into _pixels.
    texture->_oneColour = image.opaque &&
                          engine::isOneColour(image.rgba.data(), image.rgba.size() / 4, texture->_colour);
    if (!image.opaque)
        texture->_rows = rows ? std::move(rows) : findTexelRows(image.rgba.data(), image.width, image.height);
    texture->_pixels = std::move(image.rgba);
    texture->_path = path;
    texture->autorelease();
    return texture;
}

// Flags and rows are taken from the finished decode instead of being searched for again. The
// source is File, so after a context loss the picture is read again from `path`, which must
// therefore be readable through FileUtils.
Texture2D* Texture2D::createWithDecodedImage(Image image, const std::string& path, const ImageDecodeTask& decode) {
    if (image.empty()) return nullptr;
    auto* texture = new Texture2D();
    texture->_width = image.width;
    texture->_height = image.height;
    texture->_opaque = image.opaque;
    texture->_oneColour = image.opaque && decode.isOneColour(texture->_colour);
    if (!image.opaque) texture->_rows = decode.texelRows();
    texture->_source = Source::File;
    texture->_pixels = std::move(image.rgba);
    texture->_path = path;
    texture->autorelease();
    return texture;
}

// _deviceBytes stays 0 here, which makes deviceBytes() fall back to width * height * 4. There are
// no CPU pixels, so getPixels gives an empty buffer.
Texture2D* Texture2D::createWithDeviceName(uint32_t name, int width, int height) {
    auto* texture = new Texture2D();
    texture->_width = width;
    texture->_height = height;
    texture->_deviceName = name;
    texture->_source = Source::RenderTarget;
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
    texture->_source = Source::File;
    texture->autorelease();
    return texture;
}

// Const because readers such as getPixels and isOpaque trigger it; the members it fills are
// mutable. On success the flags, rows and pixels are set together. On failure the pixels stay
// empty, which is what keeps getDeviceName from uploading anything.
void Texture2D::waitForPixels() const {
    if (!_pending) return;
    // Taking the task out of _pending makes this a one-time step: later calls return at the check
    // above.
    std::shared_ptr<ImageDecodeTask> decode = std::move(_pending);
    _pending = nullptr;
    // Rather than sleep, take queued decodes off the pool's hands until this one is done.
    while (!decode->isFinished() && runOneQueuedImageDecode()) {}
    decode->wait();
    Image image = decode->takeImage();
    std::string why;
    // A decode that succeeds with another size is refused too: a texture made as 64x64 whose image
    // arrives as 64x32 becomes broken, because sprites already use the first size.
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
    // The decode task is shared, so the claim lets one holder write the line and the others stay
    // silent.
    if (decode->claimReport()) log("image undecodable: %s (%s)", decode->name().c_str(), why.c_str());
}

const PixelBuffer& Texture2D::getPixels() const {
    waitForPixels();
    return _pixels;
}

Texture2D::~Texture2D() {
    if (_deviceName && g_device) g_device->destroyTexture(_deviceName);
    --g_liveTextures;
    LiveTextures& live = liveTextures();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.all.erase(this);
}

// The flag is kept even before an upload, since createTexture receives it when the device copy is
// made.
void Texture2D::setAliasTexParameters() {
    _aliased = true;
    if (_deviceName && g_device) g_device->setTextureAliased(_deviceName, true);
}

void Texture2D::setAntiAliasTexParameters() {
    _aliased = false;
    if (_deviceName && g_device) g_device->setTextureAliased(_deviceName, false);
}

uint32_t Texture2D::getDeviceName() {
    // Without a device there is nothing to upload, so the decode is not waited for.
    if (_deviceName == 0 && g_device) waitForPixels();
    if (_deviceName == 0 && g_device && !_pixels.empty()) {
        _deviceName = createDeviceCopy(_pixels.data(), _pixels.size());
        // Pixels made in code with no other way back are kept for a new context.
        if (_deviceName && _source != Source::Pixels) {
            // clear alone keeps the capacity; shrink_to_fit asks for the memory back. File, drawn
            // and render target textures can drop their pixels because remake or the target
            // restores them.
            _pixels.clear();
            _pixels.shrink_to_fit();
        }
    }
    return _deviceName;
}

uint32_t Texture2D::uploadAsPartsArrive() {
    // With fewer than two parts there is nothing to send early, so the ordinary upload serves.
    if (_deviceName || !g_device || !_pending || _pending->partCount() < 2) return getDeviceName();
    // A second reference keeps the task alive after _pending is cleared below.
    const std::shared_ptr<ImageDecodeTask> decode = _pending;
    const uint32_t name = g_device->createTexture(_width, _height, nullptr, _aliased);
    if (!name) return getDeviceName();
    const size_t parts = decode->partCount();
    std::vector<bool> sent(parts, false);
    size_t left = parts;
    bool ok = true;
    while (left > 0 && ok) {
        // Read before the scan, so a part that finishes during it is not missed. With seen = 2, a
        // third part done just after its check already satisfies the wait for 3, and the loop
        // scans again at once.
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
        if (left == 0 || progress || !ok) continue;
        if (decode->isFinished()) break; // a part failed: the rest will not come this way
        if (!runOneQueuedImageDecode()) decode->waitForPartsDone(seen + 1);
    }
    decode->wait();
    // The name is adopted only when every part was sent and the decode as a whole succeeded.
    // Otherwise the half-filled texture is destroyed below, and _pending, still set, lets
    // getDeviceName take the whole image.
    if (ok && left == 0 && decode->succeeded() && decode->decodedInParts()) {
        _deviceName = name;
        _deviceBytes = static_cast<size_t>(_width) * _height * 4;
        _opaque = decode->isOpaque();
        _oneColour = decode->isOneColour(_colour);
        _rows = _opaque ? nullptr : decode->texelRows();
        _pending = nullptr;
        Image image = decode->takeImage();
        // A picture of one colour after all: its few texels in place of the whole.
        if (isUniformPicture(image.rgba.data(), image.rgba.size())) {
            if (const uint32_t small = createDeviceCopy(image.rgba.data(), image.rgba.size())) {
                // The small copy exists before the large one is destroyed, so a failed upload
                // leaves the full texture in use.
                g_device->destroyTexture(_deviceName);
                _deviceName = small;
            }
        }
        return _deviceName;
    }
    g_device->destroyTexture(name);
    return getDeviceName(); // the whole picture the ordinary way (or its failure)
}

namespace {
// A picture this big or bigger whose texels are all the same is held on the device as one texel.
constexpr size_t kUniformPictureMin = 64 * 64;
} // namespace

// The size test counts texels, not sides: 128x32 is 4096 and qualifies, 100x40 is 4000 and does
// not. The byte test keeps the comparison from reading past a short buffer.
bool Texture2D::isUniformPicture(const uint8_t* premultipliedRgba, size_t bytes) const {
    const size_t count = static_cast<size_t>(_width) * _height;
    uint32_t colour = 0;
    return premultipliedRgba && count >= kUniformPictureMin && bytes >= count * 4 &&
           engine::isOneColour(premultipliedRgba, count, colour);
}

uint32_t Texture2D::createDeviceCopy(const uint8_t* premultipliedRgba, size_t bytes) {
    // Every texel the same (a flash of white, a shade laid over a scene): sampled anywhere, at either
    // filtering, with the edges clamped, one texel gives what the whole picture would. The sprite keeps
    // the picture's size; only the device's copy is small.
    if (isUniformPicture(premultipliedRgba, bytes)) {
        // The first four bytes of the picture serve as the single texel. If this fails, the
        // full-size upload below is tried.
        const uint32_t name = g_device->createTexture(1, 1, premultipliedRgba, _aliased);
        if (name) {
            _deviceBytes = 4;
            return name;
        }
    }
    const uint32_t name = g_device->createTexture(_width, _height, premultipliedRgba, _aliased);
    _deviceBytes = name ? static_cast<size_t>(_width) * _height * 4 : 0;
    return name;
}

size_t Texture2D::getMemoryBytes() const {
    // A pending decode counts as the pixels it is making.
    if (_pending) return static_cast<size_t>(_width) * _height * 4;
    return _pixels.size() + (_deviceName ? deviceBytes() : 0);
}

void Texture2D::setRemake(std::function<Image()> remake, size_t heldBytes) {
    _remake = std::move(remake);
    _remakeBytes = _remake ? heldBytes : 0;
    // Clearing the function turns a drawn texture back into one that keeps its pixels; a File or
    // RenderTarget source is left as it is.
    if (_remake) _source = Source::Drawn;
    else if (_source == Source::Drawn) _source = Source::Pixels;
}

// The former name is overwritten, not destroyed, so it must already have been dropped or
// forgotten.
void Texture2D::adoptDeviceName(uint32_t name) { _deviceName = name; }

void Texture2D::dropDeviceCopy() {
    if (_deviceName && g_device) g_device->destroyTexture(_deviceName);
    _deviceName = 0;
    // Cleared so that remakeAll passes this texture over.
    _lostDeviceCopy = false;
}

void Texture2D::forgetAllDeviceNames() {
    LiveTextures& live = liveTextures();
    std::lock_guard<std::mutex> lock(live.mutex);
    for (Texture2D* texture : live.all) {
        if (!texture->_deviceName) continue;
        // With the name at 0, the destructor cannot later delete a name that a new context may
        // have given to something else.
        texture->_deviceName = 0;
        texture->_lostDeviceCopy = true;
    }
}

std::vector<std::shared_ptr<ImageDecodeTask>> Texture2D::remakeAll() {
    // A remake may make textures of its own (a label drawn again): the list is copied first, each
    // texture kept alive while it is remade.
    std::vector<RefPtr<Texture2D>> lost;
    {
        LiveTextures& live = liveTextures();
        std::lock_guard<std::mutex> lock(live.mutex);
        // A count of zero means the texture is already being destroyed, so no new reference is
        // taken. The lock ends with this block because the Texture2D constructor and destructor
        // take the same non-recursive mutex.
        for (Texture2D* texture : live.all)
            if (texture->_lostDeviceCopy && texture->getReferenceCount() > 0) lost.emplace_back(texture);
    }
    std::vector<std::shared_ptr<ImageDecodeTask>> decodes;
    for (const RefPtr<Texture2D>& texture : lost)
        if (auto decode = texture->remake()) decodes.push_back(std::move(decode));
    return decodes;
}

std::shared_ptr<ImageDecodeTask> Texture2D::remake() {
    _lostDeviceCopy = false;
    if (_deviceName) return nullptr;
    switch (_source) {
    case Source::Pixels:
    case Source::RenderTarget: return nullptr; // pixels kept / the target's own work
    case Source::Drawn: {
        Image image = _remake ? _remake() : Image();
        // Without a function the image is empty, so its size differs and the texture is marked
        // broken.
        if (image.width != _width || image.height != _height) {
            log("a picture drawn in code could not be drawn again (%dx%d)", _width, _height);
            _broken = true;
            return nullptr;
        }
        _pixels = std::move(image.rgba);
        return nullptr;
    }
    case Source::File: break;
    }
    if (_pending || !_pixels.empty()) return nullptr; // its pixels were never uploaded
    std::vector<uint8_t> data;
    if (_path.empty() || !FileUtils::getInstance().getDataFromFile(_path, data)) {
        logError("image unreadable: %s (after the GL context was lost)", _path.c_str());
        _broken = true;
        return nullptr;
    }
    // The texture and the returned list share this task; waitForPixels later checks its size
    // against the original one.
    _pending = decodeImageAsync(std::move(data), _path, true, size_t(_width) * size_t(_height));
    return _pending;
}

long Texture2D::liveTextureCount() { return g_liveTextures.load(); }

Texture2D::LiveBytes Texture2D::liveBytes() {
    LiveBytes sum;
    LiveTextures& live = liveTextures();
    std::lock_guard<std::mutex> lock(live.mutex);
    for (const Texture2D* texture : live.all) {
        const size_t device = texture->_deviceName ? texture->deviceBytes() : 0;
        if (texture->_source == Source::RenderTarget) {
            ++sum.renderTargets;
            sum.renderTargetBytes += device;
            continue;
        }
        ++sum.textures;
        sum.deviceBytes += device;
        // A pending decode counts as its finished size: 256x128 adds 131072 bytes before any pixel
        // has arrived.
        sum.cpuBytes += texture->_remakeBytes + (texture->_pending
                                                     ? static_cast<size_t>(texture->_width) * texture->_height * 4
                                                     : texture->_pixels.size());
    }
    return sum;
}

std::string Texture2D::describeLargest(size_t count) {
    struct Entry {
        size_t bytes;
        std::string text;
    };
    std::vector<Entry> entries;
    {
        LiveTextures& live = liveTextures();
        std::lock_guard<std::mutex> lock(live.mutex);
        for (const Texture2D* t : live.all) {
            const size_t device = t->_deviceName ? t->deviceBytes() : 0;
            const size_t cpu = t->_remakeBytes + t->_pixels.size();
            // Indexed by the Source value, so the order must match the enum.
            static const char* const kSources[] = {"file", "pixels", "drawn", "render target"};
            const std::string& path = t->_path;
            const size_t slash = path.rfind('/');
            char line[256];
            // The text is built under the lock, while the pointers are valid. Only the part after
            // the last slash is printed, and snprintf cuts a line at 255 characters.
            std::snprintf(line, sizeof line, "%s %dx%d %s refs %u cpu %.2f MB device %.2f MB",
                          path.empty() ? "(made in code)"
                                       : path.substr(slash == std::string::npos ? 0 : slash + 1).c_str(),
                          t->_width, t->_height, kSources[static_cast<int>(t->_source)], t->getReferenceCount(),
                          double(cpu) / 1048576.0, double(device) / 1048576.0);
            entries.push_back({cpu + device, line});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.bytes > b.bytes; });
    std::string out;
    for (size_t i = 0; i < entries.size() && i < count; ++i) out += "  " + entries[i].text + "\n";
    return out;
}

} // namespace engine
