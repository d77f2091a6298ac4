#include "engine/render/Texture2D.h"

#include <atomic>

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
    auto* texture = new Texture2D();
    texture->_width = image.width;
    texture->_height = image.height;
    texture->_pixels = std::move(image.rgba);
    texture->_path = path;
    ++g_liveTextures;
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithDeviceName(uint32_t name, int width, int height) {
    auto* texture = new Texture2D();
    texture->_width = width;
    texture->_height = height;
    texture->_deviceName = name;
    ++g_liveTextures;
    texture->autorelease();
    return texture;
}

Texture2D::~Texture2D() {
    if (_deviceName && g_device) g_device->destroyTexture(_deviceName);
    --g_liveTextures;
}

void Texture2D::setAliasTexParameters() {
    _aliased = true;
    if (_deviceName && g_device) g_device->setTextureAliased(_deviceName, true);
}

void Texture2D::setAntiAliasTexParameters() {
    _aliased = false;
    if (_deviceName && g_device) g_device->setTextureAliased(_deviceName, false);
}

uint32_t Texture2D::getDeviceName() {
    if (_deviceName == 0 && g_device && !_pixels.empty()) {
        _deviceName = g_device->createTexture(_width, _height, _pixels.data(), _aliased);
        if (_deviceName) {
            _pixels.clear();
            _pixels.shrink_to_fit();
        }
    }
    return _deviceName;
}

size_t Texture2D::getMemoryBytes() const {
    return _pixels.size() + (_deviceName ? static_cast<size_t>(_width) * _height * 4 : 0);
}

long Texture2D::liveTextureCount() { return g_liveTextures.load(); }

} // namespace engine
