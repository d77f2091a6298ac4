#include "engine/nodes/RenderTexture.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/core/Director.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture2D.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace engine {

// A save asked for and not yet read back.
// A save's hold on its target once the rows are read: counted on the target while it lasts (its
// completion on the main thread, or the completion dropped there).
struct RenderTexture::SaveHold {
    explicit SaveHold(SharedRef<RenderTexture> k) : keep(std::move(k)) {}
    ~SaveHold() {
        if (RenderTexture* t = target()) --t->_savesRead;
    }
    RenderTexture* target() const { return keep ? keep->get() : nullptr; }
    SharedRef<RenderTexture> keep;
};

struct RenderTexture::PendingSave {
    RenderTexture* target = nullptr; // kept alive by `keep`
    // The target stays alive while its save is under way; the last copy goes on the main thread, the
    // save thread only hands it on.
    SharedRef<RenderTexture> keep;
    std::string fullPath;
    Format format = Format::PNG;
    bool withAlpha = true;
    SaveCallback callback;
    unsigned generation = 0;
};

namespace {

// Encodes and writes pictures one after the other, off the main thread. Joined at exit after the
// work in hand is done, so no file is left half-written by a process that ends normally.
class SaveWorker {
public:
    static SaveWorker& instance() {
        static SaveWorker worker;
        return worker;
    }

    void post(std::function<void()> job) {
        if constexpr (!kThreadsAvailable) {
            job(); // no worker to be had: written here (the callback still comes on a later frame)
            return;
        }
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_thread.joinable()) _thread = std::thread([this] { run(); });
        _jobs.push_back(std::move(job));
        _wake.notify_one();
    }

    void waitIdle() {
        std::unique_lock<std::mutex> lock(_mutex);
        _idle.wait(lock, [this] { return _jobs.empty() && !_busy; });
    }

    ~SaveWorker() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        if (_thread.joinable()) _thread.join();
    }

private:
    SaveWorker() = default;

    void run() {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stop || !_jobs.empty(); });
            if (_jobs.empty()) return; // stopping with nothing left
            std::function<void()> job = std::move(_jobs.front());
            _jobs.pop_front();
            _busy = true;
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            _busy = false;
            _idle.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _jobs;
    std::thread _thread;
    bool _busy = false;
    bool _stop = false;
};

// Callbacks of saves requested before the last finishPendingSaves() are not delivered.
std::atomic<unsigned> g_saveGeneration{0};

// Every render target alive (main thread only).
std::unordered_set<RenderTexture*>& liveTargets() {
    static auto* live = new std::unordered_set<RenderTexture*>(); // lives for the process
    return *live;
}

bool isSafeRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool endsWithNoCase(const std::string& s, const std::string& suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - suffix.size() + i])) != suffix[i]) return false;
    return true;
}

} // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("render target of %dx%d refused", width, height);
        return nullptr;
    }
    auto* target = new RenderTexture();
    liveTargets().insert(target);
    target->initWithSize(width, height);
    target->autorelease();
    return target;
}

bool RenderTexture::initWithSize(int width, int height) {
    _width = width;
    _height = height;
    Texture2D* texture = nullptr;
    if (RenderTargetDevice* device = getRenderTargetDevice()) {
        uint32_t textureName = 0;
        _framebuffer = device->createRenderTarget(width, height, textureName);
        if (_framebuffer) texture = Texture2D::createWithDeviceName(textureName, width, height);
    }
    // No GL (or no framebuffer): a texture of the right size with nothing in it.
    if (!texture) texture = Texture2D::createWithDeviceName(0, width, height);
    _sprite = Sprite::createWithTexture(texture);
    _sprite->setFlippedY(true);
    return _framebuffer != 0;
}

RenderTexture::~RenderTexture() {
    liveTargets().erase(this);
    if (_drawing) end();
    // A sprite may show the picture after the target has gone (a masked picture): the texture takes
    // the copy along, to be uploaded in a new context.
    Texture2D* texture = getTexture();
    if (texture && texture->getReferenceCount() > 1) {
        if (_dirty) keepContent();
        if (_kept.width == _width && _kept.height == _height && !_kept.rgba.empty()) {
            auto rows = std::make_shared<const Image>(std::move(_kept));
            texture->setRemake([rows] { return *rows; }, rows->rgba.size());
        }
    }
    if (_framebuffer)
        if (RenderTargetDevice* device = getRenderTargetDevice()) device->destroyRenderTarget(_framebuffer);
}

Texture2D* RenderTexture::getTexture() const { return _sprite ? _sprite->getTexture() : nullptr; }

Renderer& RenderTexture::renderer() {
    static NullRenderer* nothing = new NullRenderer();
    Renderer* r = Director::getInstance().getRenderer();
    return r ? *r : *nothing;
}

void RenderTexture::drawnInto() {
    const uint64_t frame = Director::getInstance().getTotalFrames();
    if (!_dirty) _dirtySince = frame;
    _dirty = true;
    if (frame != _lastDrawn) {
        _drawnBefore = _lastDrawn;
        _lastDrawn = frame;
    }
}

void RenderTexture::keepContent() {
    RenderTargetDevice* device = _framebuffer ? getRenderTargetDevice() : nullptr;
    if (!device) return;
    Image rows;
    if (!device->readRenderTargetRows(_framebuffer, _width, _height, rows)) return;
    _kept = std::move(rows);
    _dirty = false;
}

bool RenderTexture::heldOnlyBySaves() const {
    // Every reference is a save's that has read the picture, and only this target holds its sprite
    // and texture: nothing can draw into it, show it, or read it again.
    if (_savesRead == 0) return false;
    // References the frame's autorelease pool holds go at the frame's end.
    const auto held = [](const Ref* object) {
        return object->getReferenceCount() - (AutoreleasePool::instance().contains(object) ? 1u : 0u);
    };
    const Texture2D* texture = getTexture();
    return held(this) == _savesRead && _sprite && held(_sprite.get()) == 1 && texture && held(texture) == 1;
}

void RenderTexture::keepSettledContents(uint64_t frame) {
    if (!getRenderTargetDevice()) return;
    for (RenderTexture* target : liveTargets()) {
        if (!target->_dirty || target->_drawing || !target->_framebuffer) continue;
        if (target->heldOnlyBySaves()) continue; // the save has its picture; nobody will see it again
        const bool oneOff = target->_lastDrawn == frame && target->_drawnBefore + 1 < frame;
        const bool paused = target->_lastDrawn < frame;
        const bool tooLong = frame - target->_dirtySince >= kKeepAfterFrames;
        if (oneOff || paused || tooLong) target->keepContent();
    }
}

size_t RenderTexture::liveTargetCount() { return liveTargets().size(); }

size_t RenderTexture::keptCopyBytes() {
    size_t total = 0;
    for (const RenderTexture* target : liveTargets()) total += target->_kept.rgba.size();
    return total;
}

void RenderTexture::keepAllContents() {
    if (!getRenderTargetDevice()) return;
    for (RenderTexture* target : liveTargets())
        if (target->_dirty && !target->_drawing && !target->heldOnlyBySaves()) target->keepContent();
}

void RenderTexture::forgetTargets() {
    for (RenderTexture* target : liveTargets()) {
        target->_framebuffer = 0;
        target->_drawing = false;
    }
}

void RenderTexture::remakeTargets() {
    RenderTargetDevice* device = getRenderTargetDevice();
    TextureDevice* textures = getTextureDevice();
    if (!device || !textures) return;
    for (RenderTexture* target : liveTargets()) {
        if (target->_framebuffer || target->_released) continue;
        uint32_t textureName = 0;
        target->_framebuffer = device->createRenderTarget(target->_width, target->_height, textureName);
        if (!target->_framebuffer) continue;
        const Image& kept = target->_kept;
        if (target->_dirty)
            log("a %dx%d render target lost its latest drawing with the GL context", target->_width, target->_height);
        if (kept.width == target->_width && kept.height == target->_height && !kept.rgba.empty())
            textures->updateTextureRows(textureName, 0, kept.width, kept.height, kept.rgba.data());
        target->_dirty = false;
        if (Texture2D* texture = target->getTexture()) texture->adoptDeviceName(textureName);
    }
}

void RenderTexture::begin() {
    if (_drawing) return;
    _drawing = true;
    drawnInto();
    // Whatever the scene queued so far belongs to the frame, not to this target.
    renderer().flush();
    if (_framebuffer)
        if (RenderTargetDevice* device = getRenderTargetDevice())
            device->beginRenderTarget(_framebuffer, _width, _height);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    if (_framebuffer)
        if (RenderTargetDevice* device = getRenderTargetDevice()) device->clearRenderTarget(Color4F(r, g, b, a));
}

void RenderTexture::end() {
    if (!_drawing) return;
    _drawing = false;
    if (_framebuffer)
        if (RenderTargetDevice* device = getRenderTargetDevice()) {
            device->endRenderTarget();
            return;
        }
    renderer().flush();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    const bool wasDrawing = _drawing;
    if (!wasDrawing) begin();
    drawnInto();
    if (_framebuffer)
        if (RenderTargetDevice* device = getRenderTargetDevice()) device->clearRenderTarget(Color4F(r, g, b, a));
    if (!wasDrawing) end();
}

void RenderTexture::drawNode(Node* node, const AffineTransform& parentTransform) {
    if (!node) return;
    node->visit(renderer(), parentTransform);
}

void RenderTexture::draw(Renderer& renderer, const AffineTransform& transform) {
    if (_sprite) _sprite->visit(renderer, transform);
}

bool RenderTexture::readPixels(Image& out) {
    out = Image();
    if (_framebuffer)
        if (RenderTargetDevice* device = getRenderTargetDevice())
            return device->readRenderTargetPixels(_framebuffer, _width, _height, out);
    // Nothing was ever drawn here: the picture is transparent.
    out.width = _width;
    out.height = _height;
    out.rgba.assign(static_cast<size_t>(_width) * _height * 4, 0);
    return true;
}

bool RenderTexture::saveToFile(const std::string& fileName, const SaveCallback& callback) {
    const bool jpeg = endsWithNoCase(fileName, ".jpg") || endsWithNoCase(fileName, ".jpeg");
    return saveToFile(fileName, jpeg ? Format::JPEG : Format::PNG, !jpeg, callback);
}

bool RenderTexture::saveToFile(const std::string& fileName, Format format, bool withAlpha,
                               const SaveCallback& callback) {
    if (!isSafeRelativeName(fileName)) {
        log("refusing to save a picture as \"%s\": not a plain name in the writable directory", fileName.c_str());
        return false;
    }
    auto save = std::make_shared<PendingSave>();
    save->target = this;
    save->keep = shareRef(this);
    save->fullPath = FileUtils::getInstance().getWritablePath() + fileName;
    save->format = format;
    save->withAlpha = withAlpha;
    save->callback = callback;
    save->generation = g_saveGeneration.load();
    // Read back in the next frame before its drawing: the picture is complete once end() has run, so the
    // file need not wait for the frame. Only a target still being drawn into is read after the frame.
    Director::getInstance().runBeforeDraw([save] {
        if (save->target->isDrawing()) Director::getInstance().runAfterDraw([save] { readBackAndSave(*save); });
        else readBackAndSave(*save);
    });
    return true;
}

void RenderTexture::readBackAndSave(PendingSave& save) {
    RenderTexture* target = save.target;
    // The read is the main thread's part; turning the rows into a picture is the save thread's.
    Image image;
    bool rows = false;
    RenderTargetDevice* device = target->_framebuffer ? getRenderTargetDevice() : nullptr;
    bool read = false;
    // Once the rows are read, the save holds the target until its completion comes back.
    auto hold = std::make_shared<SaveHold>(std::move(save.keep));
    ++target->_savesRead;
    if (device && !target->_dirty && !target->_kept.rgba.empty()) {
        // Read back already, for a new context. A target nothing but its saves holds can be neither drawn
        // into nor seen again: its copy goes to the save, not copied (the device still has the picture,
        // read again should anyone take the target up in a completion).
        if (target->heldOnlyBySaves()) {
            image = std::move(target->_kept);
            target->_kept = Image();
            target->drawnInto();
        } else {
            image = target->_kept;
        }
        read = rows = true;
    } else {
        read = device
                   ? (rows = device->readRenderTargetRows(target->_framebuffer, target->_width, target->_height, image))
                   : target->readPixels(image);
    }
    if (!read) log("cannot read back the picture for %s", save.fullPath.c_str());
    // Nothing but its saves holds the target and every save has read it: the picture is on its way to
    // its file and nobody can draw into it or show it again. Its storage goes now, not with the target
    // once the file is written.
    if (read && device && target->heldOnlyBySaves() && !target->_drawing) {
        device->destroyRenderTarget(target->_framebuffer);
        target->_framebuffer = 0;
        target->_released = true;
        target->_kept = Image();
        target->_dirty = false;
        if (Texture2D* texture = target->getTexture()) texture->dropDeviceCopy();
    }
    SaveWorker::instance().post([keep = std::move(hold), image = std::move(image), read, rows, fullPath = save.fullPath,
                                 format = save.format, withAlpha = save.withAlpha, callback = std::move(save.callback),
                                 generation = save.generation]() mutable {
        bool ok = false;
        if (read) {
            if (rows) finishReadBack(image);
            std::vector<uint8_t> bytes;
            const bool encoded = format == Format::JPEG ? encodeJpeg(image, kJpegQuality, bytes)
                                                        : encodePng(image, withAlpha, bytes);
            if (!encoded) log("cannot encode the picture for %s", fullPath.c_str());
            else ok = FileUtils::writeFileAtomically(fullPath, bytes.data(), bytes.size());
        }
        // Back on the main thread: the callback, then the node's last reference if it was ours.
        Director::getInstance().getScheduler().performFunctionInMainThread(
            [keep = std::move(keep), fullPath, ok, callback = std::move(callback), generation]() {
                if (callback && generation == g_saveGeneration.load()) callback(keep->target(), fullPath, ok);
            });
    });
}

void RenderTexture::waitForPendingSaves() { SaveWorker::instance().waitIdle(); }

void RenderTexture::finishPendingSaves() {
    SaveWorker::instance().waitIdle();
    ++g_saveGeneration;
}

} // namespace engine
