// A button widget: a normal, a pressed and a disabled image (any may be missing: the normal one
// stands in), a click listener called when a press is released on it, and an optional zoom while
// pressed. Its content size is the normal image's size; a button whose image is missing is an empty
// node that takes no touches.
#pragma once

#include "engine/nodes/Sprite.h"
#include "engine/ui/Widget.h"

#include <string>

namespace engine {
namespace ui {

class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled = "",
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& file, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& file, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& file, TextureResType texType = TextureResType::LOCAL);

    // Zooms the image by the zoom scale while pressed (and back on release).
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    Sprite* getRendererNormal() const { return _normal; }
    Sprite* getRendererClicked() const { return _pressed; }
    Sprite* getRendererDisabled() const { return _disabled; }
    // Which image is shown now.
    Sprite* getShownRenderer() const;

    static constexpr float kZoomDuration = 0.05f;

protected:
    Button() = default;
    bool init() override;
    void onPressStateChanged() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void loadInto(Sprite* renderer, const std::string& file, TextureResType texType);
    void layoutRenderers();

    Sprite* _normal = nullptr; // children
    Sprite* _pressed = nullptr;
    Sprite* _disabled = nullptr;
    bool _pressedActionEnabled = false;
    float _zoomScale = 0.1f;
    bool _zoomed = false;
};

} // namespace ui
} // namespace engine
