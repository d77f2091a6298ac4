// A texture: the decoded image's pixel size (which every sprite's size and hit box uses) and its GPU
// copy. Pixels are uploaded lazily through the installed TextureDevice the first time the texture is
// drawn; without a device (logic tests) the texture keeps its CPU pixels and is never uploaded.
//
// A texture outlives the GL context its device copy lives in: when the context is lost every texture
// forgets its device name, and remakeAll() brings each back from where it came: a file's texture is
// decoded again from its file, a picture made in code keeps its pixels (or, like a label's text, has a
// way to draw them again), and a render target's texture is given its new name by its target. Nodes
// hold the Texture2D, which stays the same object throughout.
//
// A texture made from a decode still running on the decode threads (createWithPendingDecode) has its
// size at once, from the file's header; its pixels are awaited the first time they are needed (the
// upload at the first draw, getPixels, waitForPixels). If the decode fails the texture stays its size
// and draws nothing, and the failure is logged once ("image undecodable: <path> (<why>)").
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// What the GL backend provides for textures. Names are non-zero when valid.
class TextureDevice {
public:
    virtual ~TextureDevice() = default;
    // `premultipliedRgba` may be null: the storage is made and filled later (updateTextureRows).
    virtual uint32_t createTexture(int width, int height, const uint8_t* premultipliedRgba, bool aliased) = 0;
    // Replaces rows [firstRow, firstRow + rows) of a texture `width` texels wide; false when the device
    // cannot (the caller then uploads the whole picture).
    virtual bool updateTextureRows(uint32_t name, int firstRow, int width, int rows, const uint8_t* premultipliedRgba) {
        (void)name, (void)firstRow, (void)width, (void)rows, (void)premultipliedRgba;
        return false;
    }
    virtual void setTextureAliased(uint32_t name, bool aliased) = 0;
    virtual void destroyTexture(uint32_t name) = 0;
};

void setTextureDevice(TextureDevice* device);
TextureDevice* getTextureDevice();

class Texture2D : public Ref {
public:
    // Takes the image's pixels (premultiplying them); null for an empty image. Autoreleased.
    static Texture2D* createWithImage(Image image, const std::string& path = {});
    // The same for pixels premultiplied already.
    // `rows`: where its texels are, if the decoder found that already (else found here when worth it).
    static Texture2D* createWithPremultipliedImage(Image image, const std::string& path = {},
                                                   std::shared_ptr<const TexelRows> rows = nullptr);
    // The pixels a decode task has ended with (premultiplied), with what the decoder found out about them.
    static Texture2D* createWithDecodedImage(Image image, const std::string& path, const ImageDecodeTask& decode);
    // Wraps a texture the device made itself (render targets). Owns the name from now on.
    static Texture2D* createWithDeviceName(uint32_t name, int width, int height);
    // A texture of `width` x `height` (the file's header) whose premultiplied pixels `decode` is
    // making. Autoreleased.
    static Texture2D* createWithPendingDecode(int width, int height, std::shared_ptr<ImageDecodeTask> decode,
                                              const std::string& path);
    ~Texture2D() override;

    // Where a texture's pixels come from when the GL context is made again.
    enum class Source : uint8_t {
        File,        // its file (getPath()), decoded again
        Pixels,      // its own pixels, kept after the upload
        Drawn,       // drawn again by the function given to setRemake
        RenderTarget // its render target gives it a new device name (adoptDeviceName)
    };
    Source getSource() const { return _source; }
    // The pixels can be drawn again by `remake` (premultiplied, the texture's size): they need not be
    // kept after the upload. Null: they are kept.
    // `heldBytes`: what the function keeps to do so (the memory report counts it).
    void setRemake(std::function<Image()> remake, size_t heldBytes = 0);
    // The pixels came from the file at getPath(): a new context decodes them again from there.
    void setFromFile() {
        if (!_path.empty()) _source = Source::File;
    }
    // A render target's texture takes the name of its new storage.
    void adoptDeviceName(uint32_t name);
    // A render target's texture that nobody can show any more lets its device copy go (drawn from now
    // on, it draws nothing).
    void dropDeviceCopy();

    // The GL context is gone: every texture forgets its device name (nothing is deleted, nothing of it
    // is left to delete).
    static void forgetAllDeviceNames();
    // A new context: the textures that had a device copy get their pixels back (files decoded again on
    // the decode threads, the decodes returned; their pixels are awaited when first drawn), uploaded
    // when next drawn.
    static std::vector<std::shared_ptr<ImageDecodeTask>> remakeAll();

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(float(_width), float(_height)); }
    const std::string& getPath() const { return _path; }

    // Nearest sampling when aliased, linear otherwise.
    void setAliasTexParameters();
    void setAntiAliasTexParameters();
    bool isAliased() const { return _aliased; }

    // The device name, uploading first if needed; 0 when there is no device.
    uint32_t getDeviceName();
    // The same, for a picture decoded in segments: each segment's rows go to the device as soon as they
    // are decoded, while the others still are (the calling thread lends the decoders a hand between
    // them). Any other texture: getDeviceName().
    uint32_t uploadAsPartsArrive();
    bool isUploaded() const { return _deviceName != 0; }

    // Premultiplied RGBA rows from the top (waiting for a pending decode); empty once uploaded (unless
    // kept for a new context: a picture made in code), and for an image that failed to decode.
    const PixelBuffer& getPixels() const;
    // Whether the pixels are still being decoded; waits for them (logging a failure once).
    bool isDecodePending() const { return _pending && !_pending->isFinished(); }
    // The decode whose pixels this texture has not taken yet (null when none).
    const ImageDecodeTask* getPendingDecode() const { return _pending.get(); }
    void waitForPixels() const;
    // The decode ended in failure: the texture draws nothing.
    bool isBroken() const { return _broken; }
    // Every texel is fully opaque (the decoder said so; waits for a pending decode). Render targets
    // and pictures made in code are taken as translucent.
    bool isOpaque() const {
        waitForPixels();
        return _opaque;
    }
    // Where the picture's texels are, row by row (see TexelRows; waits for a pending decode); null for
    // a small or opaque picture, a render target or one drawn in code.
    std::shared_ptr<const TexelRows> sharedTexelRows() const {
        waitForPixels();
        return _rows;
    }
    // Every texel is the same opaque colour (RGBA bytes in `colour`; waits for a pending decode): the
    // picture may be drawn as that colour. False for render targets and pictures made in code.
    bool isOneColour(uint32_t& colour) const {
        waitForPixels();
        colour = _colour;
        return _oneColour;
    }
    // Bytes held on the CPU and (approximately) on the GPU.
    size_t getMemoryBytes() const;
    static long liveTextureCount();
    // Every texture alive, summed (the memory report): pixels kept on the CPU, and device copies
    // (with a software GL driver they are the process's own memory), render targets' apart.
    struct LiveBytes {
        long textures = 0;
        size_t cpuBytes = 0;          // pixels kept or being decoded
        size_t deviceBytes = 0;       // device copies of pictures
        long renderTargets = 0;       // render targets' textures
        size_t renderTargetBytes = 0; // their device copies
    };
    static LiveBytes liveBytes();
    // The `count` textures alive holding the most bytes, one a line (path or kind, size, source,
    // references, bytes on the CPU and the device): what the memory report lists when asked.
    static std::string describeLargest(size_t count);

private:
    Texture2D();
    // After a loss: the pixels back from the source.
    std::shared_ptr<ImageDecodeTask> remake();
    // Uploads the picture (a picture of one colour as one texel); sets _deviceBytes.
    uint32_t createDeviceCopy(const uint8_t* premultipliedRgba, size_t bytes);
    bool isUniformPicture(const uint8_t* premultipliedRgba, size_t bytes) const;
    // What the device copy holds: a render target's or a wrapped name's is the whole picture.
    size_t deviceBytes() const { return _deviceBytes ? _deviceBytes : static_cast<size_t>(_width) * _height * 4; }
    size_t _deviceBytes = 0;
    Source _source = Source::Pixels;
    bool _lostDeviceCopy = false; // had a device copy when the context was lost
    std::function<Image()> _remake;
    size_t _remakeBytes = 0;
    int _width = 0;
    int _height = 0;
    bool _aliased = false;
    mutable bool _broken = false;
    mutable bool _opaque = false;
    mutable bool _oneColour = false;
    mutable uint32_t _colour = 0;
    mutable std::shared_ptr<const TexelRows> _rows;
    uint32_t _deviceName = 0;
    mutable PixelBuffer _pixels;
    mutable std::shared_ptr<ImageDecodeTask> _pending; // until its pixels are taken
    std::string _path;
};

} // namespace engine
