// Image decoding and encoding: PNG (libpng) and JPEG (libjpeg). Pixels are 8-bit RGBA, rows from the
// top, straight (not premultiplied) alpha.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct PngSegmentPlan;

// An allocator whose resize(n) leaves new bytes as they are (resize(n, 0) still clears them): a decoder
// that writes every pixel need not clear megabytes first, and the threads filling a picture's rows are
// the first to touch its pages.
template <typename T> struct DefaultInitAllocator : std::allocator<T> {
    template <typename U> struct rebind { using other = DefaultInitAllocator<U>; };
    DefaultInitAllocator() = default;
    template <typename U> DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PixelBuffer = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;

struct Image {
    int width = 0;
    int height = 0;
    PixelBuffer rgba; // resize(n) does not clear: use resize(n, 0) or assign where zeros are wanted
    // Every alpha is 255: set by the decoders (a file without an alpha channel, or one whose alpha is
    // full everywhere); false when unknown. Such a picture is drawn without blending.
    bool opaque = false;

    bool empty() const { return width <= 0 || height <= 0; }
};

// Where a premultiplied picture's texels are, row by row from the top: `begin`/`end`, the columns from
// the first to the last texel that is not transparent black (empty when begin >= end); `opaqueBegin`/
// `opaqueEnd`, the row's longest run of fully opaque texels. The renderer leaves a big picture's empty
// parts out with them and draws its opaque parts without blending.
struct TexelRows {
    std::vector<int32_t> begin, end, opaqueBegin, opaqueEnd;
};
// The rows of a picture worth drawing in parts (large, not opaque throughout), else null.
std::shared_ptr<const TexelRows> findTexelRows(const uint8_t* premultipliedRgba, int width, int height);

enum class ImageFormat { Unknown, Png, Jpeg };

ImageFormat detectImageFormat(const uint8_t* data, size_t size);

// Decodes PNG or JPEG bytes; false (and `out` empty) on anything it cannot read.
bool decodeImage(const uint8_t* data, size_t size, Image& out, std::string* error = nullptr);
// Reads only the header: the size without decoding the pixels.
bool readImageSize(const uint8_t* data, size_t size, int& width, int& height);

bool encodePng(const Image& image, bool withAlpha, std::vector<uint8_t>& out);
bool encodeJpeg(const Image& image, int quality, std::vector<uint8_t>& out);

// Multiplies colour by alpha in place (what the textures hold).
void premultiplyAlpha(Image& image);
// Whether every alpha byte of `count` RGBA pixels is 255.
bool allOpaque(const uint8_t* rgba, size_t count);
// Whether every pixel of a picture is one colour: `colour` is then its red, green, blue and alpha
// bytes from the lowest. An opaque picture of one colour is drawn as that colour, without sampling it.
bool isOneColour(const uint8_t* rgba, size_t count, uint32_t& colour);

// The largest width or height the decoders accept.
constexpr int kMaxImageSide = 16384;
// The most memory one decoded picture may take (RGBA, 4 bytes a pixel): several times the largest
// art the game ships. A tiny file can describe a huge picture; a larger one is refused as undecodable.
constexpr size_t kMaxImageBytes = size_t(64) << 20;
// Whether a picture of this size is decoded at all (sides from 1 to kMaxImageSide, within the budget).
inline bool imageSizeAllowed(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= uint64_t(kMaxImageSide) && height <= uint64_t(kMaxImageSide) &&
           width * height * 4 <= kMaxImageBytes;
}

// Which file a path named when it was read: device, inode, size and modification time.
struct FileStamp {
    unsigned long long device = 0, inode = 0, size = 0;
    long long modifiedNs = 0;
    bool valid() const { return inode != 0 || size != 0 || modifiedNs != 0; }
    bool operator==(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
// The file at `path` now (an invalid stamp when there is none).
FileStamp stampOfFile(const std::string& path);

// ---- Decoding on worker threads ----
//
// A small pool of decode threads (as many as the machine has cores, less one for the main thread, at
// least 2, at most 8) decodes image bytes while the main thread goes on building the scene. The pool
// starts on the first decode and can be stopped (its threads joined) at any time; a later decode starts
// it again.

// One decode handed to the pool. Shared by whoever waits for it; safe to drop at any time (the worker
// keeps what it needs until it is done).
//
// A PNG written in restart segments (see PngSegments.h) decodes in parts, one per segment, which the
// pool's threads take up side by side; the last part to end checks the segments against the stream and,
// should they not match, decodes the whole file the ordinary way. Any other picture is one part.
class ImageDecodeTask {
public:
    ImageDecodeTask(std::vector<uint8_t> bytes, std::string name, bool premultiply, size_t cost = 0);
    ~ImageDecodeTask();
    // A decode that reads the file at `path` (a file on disk) itself, on the thread that runs it, in
    // one part.
    static std::shared_ptr<ImageDecodeTask> readingFile(std::string path, bool premultiply);
    // For a task that reads its file: that file as it was read (after wait()).
    FileStamp fileStamp() const;
    // Not needed any more: a decode not begun yet ends at once, in failure.
    void cancel();

    const std::string& name() const { return _name; }
    size_t cost() const { return _cost; }
    bool isFinished() const;
    // The pixels an ended decode holds, not taken yet (the memory report); 0 while it runs.
    size_t heldBytes() const;
    // Blocks until the decode has ended.
    void wait() const;
    // After wait(): whether it decoded, and why not.
    bool succeeded() const;
    std::string error() const;
    // After wait(): moves the pixels out (an empty image the second time, or after a failure).
    Image takeImage();
    // True exactly once, for whoever logs this task's failure.
    bool claimReport();

    // How many parts the decode has (1 unless the file is in restart segments).
    size_t partCount() const { return _partCount; }
    // Parts of a picture in segments, as they end: whether part `part` has decoded, and its rows
    // (premultiplied when asked) in the picture's final storage. A part's rows may be read from its end
    // on, until the image is taken; they hold the final pixels only if decodedInParts() says so at the
    // end (otherwise the file was decoded again the ordinary way).
    bool isPartDone(size_t part) const;
    size_t partsDone() const;
    int partFirstRow(size_t part) const { return _partRows[part].first; }
    int partRows(size_t part) const { return _partRows[part].second; }
    const uint8_t* partPixels(size_t part) const;
    // Blocks until `count` parts have decoded, or the task has ended.
    void waitForPartsDone(size_t count) const;
    // After wait(): whether the pixels are the parts' own (the segments checked out).
    bool decodedInParts() const;
    // After wait(): every alpha of the picture is 255.
    bool isOpaque() const;
    // After wait(): where the premultiplied picture's texels are (null when not worth it, see
    // findTexelRows, or when not premultiplied).
    std::shared_ptr<const TexelRows> texelRows() const;
    // After wait(): the picture is opaque and all one colour (its RGBA bytes in `colour`).
    bool isOneColour(uint32_t& colour) const;
    // Runs part `part` on the calling thread (what a worker does); the task finishes with its last part.
    void runPart(size_t part);
    // Runs every part on the calling thread.
    void run();

private:
    void finishParts();

    mutable std::mutex _mutex;
    mutable std::condition_variable _done;
    bool _finished = false;
    bool _started = false; // one part, begun (under _mutex)
    bool _cancelled = false;
    bool _ok = false;
    bool _opaque = false;
    bool _oneColour = false;
    uint32_t _colour = 0;
    std::shared_ptr<const TexelRows> _rows;
    bool _reported = false;
    bool _premultiply;
    size_t _cost;
    std::vector<uint8_t> _bytes;
    std::string _name;
    std::string _readPath; // the file it reads itself ("" when it was given the bytes)
    FileStamp _stamp;
    Image _image;
    std::string _error;
    // Restart segments: the plan (points into _bytes, which stays until the last part), each part's
    // checksum, the parts still to end, and whether any failed.
    std::unique_ptr<PngSegmentPlan> _plan;
    size_t _partCount = 1;
    std::vector<uint32_t> _sums;
    std::vector<std::pair<int, int>> _partRows;     // first row and row count of each part
    std::unique_ptr<std::atomic<bool>[]> _partDone; // each part decoded
    size_t _partsDoneCount = 0;                     // under _mutex
    uint8_t* _partBase = nullptr;                   // the parts' storage (never moves)
    size_t _partRowBytes = 0;
    PixelBuffer _partStorage; // kept when the file had to be decoded again
    bool _inParts = false;    // under _mutex
    std::atomic<size_t> _partsLeft{0};
    std::atomic<bool> _partFailed{false};
    std::atomic<bool> _partTranslucent{false}; // some part has an alpha below 255
};

// Queues `bytes` for decoding (premultiplied when asked); `name` is for log lines. Queued decodes
// start largest `cost` first (the pixel count), so the longest decode of a scene is not left for last.
std::shared_ptr<ImageDecodeTask> decodeImageAsync(std::vector<uint8_t> bytes, std::string name, bool premultiply,
                                                  size_t cost = 0);
// Queues a task for the pool's background thread, which runs below the other threads' priority; a
// thread waiting for decodes never lends it a hand.
void decodeImageInBackground(std::shared_ptr<ImageDecodeTask> task);
// Blocks until every decode queued so far has ended.
void waitForImageDecodes();
// Runs one queued decode (or one part of a picture in segments) on the calling thread, so a thread that
// waits for decodes helps with them. False when none is queued, or a decode hook is set.
bool runOneQueuedImageDecode();
// Lets the queued decodes end, then joins the decode threads. A later decode starts them again.
void stopImageDecodeThreads();
// Decode threads running now, and how many the pool starts.
size_t imageDecodeThreadCount();
size_t imageDecodePoolSize();
// Called on a decode thread before each decode, with the task's name (tests hold decodes back with
// it). Empty: none.
void setImageDecodeHook(std::function<void(const std::string& name)> hook);

} // namespace engine
