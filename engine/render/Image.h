// Image decoding and encoding: PNG (libpng) and JPEG (libjpeg). Pixels are 8-bit RGBA, rows from the
// top, straight (not premultiplied) alpha.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
};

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

// The largest width or height the decoders accept.
constexpr int kMaxImageSide = 16384;

// ---- Decoding on worker threads ----
//
// A small pool of decode threads (as many as the machine has cores, less one for the main thread, at
// least 2, at most 8) decodes image bytes while the main thread goes on building the scene. The pool
// starts on the first decode and can be stopped (its threads joined) at any time; a later decode starts
// it again.

// One decode handed to the pool. Shared by whoever waits for it; safe to drop at any time (the worker
// keeps what it needs until it is done).
class ImageDecodeTask {
public:
    ImageDecodeTask(std::vector<uint8_t> bytes, std::string name, bool premultiply, size_t cost = 0);

    const std::string& name() const { return _name; }
    size_t cost() const { return _cost; }
    bool isFinished() const;
    // Blocks until the decode has ended.
    void wait() const;
    // After wait(): whether it decoded, and why not.
    bool succeeded() const;
    std::string error() const;
    // After wait(): moves the pixels out (an empty image the second time, or after a failure).
    Image takeImage();
    // True exactly once, for whoever logs this task's failure.
    bool claimReport();

    // Runs the decode on the calling thread (what a worker does).
    void run();

private:
    mutable std::mutex _mutex;
    mutable std::condition_variable _done;
    bool _finished = false;
    bool _ok = false;
    bool _reported = false;
    bool _premultiply;
    size_t _cost;
    std::vector<uint8_t> _bytes;
    std::string _name;
    Image _image;
    std::string _error;
};

// Queues `bytes` for decoding (premultiplied when asked); `name` is for log lines. Queued decodes
// start largest `cost` first (the pixel count), so the longest decode of a scene is not left for last.
std::shared_ptr<ImageDecodeTask> decodeImageAsync(std::vector<uint8_t> bytes, std::string name,
                                                  bool premultiply, size_t cost = 0);
// Blocks until every decode queued so far has ended.
void waitForImageDecodes();
// Lets the queued decodes end, then joins the decode threads. A later decode starts them again.
void stopImageDecodeThreads();
// Decode threads running now, and how many the pool starts.
size_t imageDecodeThreadCount();
size_t imageDecodePoolSize();
// Called on a decode thread before each decode, with the task's name (tests hold decodes back with
// it). Empty: none.
void setImageDecodeHook(std::function<void(const std::string& name)> hook);

} // namespace engine
