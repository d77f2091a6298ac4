// A single-line or wrapped text label in a system font, rasterised with FreeType. The font is found by
// family name through the platform's font source (FontSource.h: fontconfig on the desktop, where
// "Arial" resolves to a metric-compatible font such as Liberation Sans; a shipped font elsewhere). The label's content size is the size of its rendered text.
#pragma once

#include "engine/nodes/Sprite.h"

#include <string>

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Sprite {
public:
    // `dimensions` of 0 x 0 sizes the label to its text on one line.
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return _fontSize; }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    // The font file the font source chose ("" when none was found; the label then draws nothing).
    const std::string& getFontFile() const { return _fontFile; }

protected:
    Label() = default;
    // Lays the text out again and rebuilds the texture.
    void updateTexture();

    std::string _text;
    std::string _fontName;
    std::string _fontFile;
    float _fontSize = 12.f;
    Size _dimensions;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    Color4B _textColor{255, 255, 255, 255};
};

} // namespace engine
