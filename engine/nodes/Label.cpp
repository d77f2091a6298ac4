// Stand-in until the FreeType renderer lands: lays the text out with fixed metrics and draws nothing.
#include "engine/nodes/Label.h"

namespace engine {

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    auto* label = new Label();
    label->_text = text;
    label->_fontName = font;
    label->_fontSize = fontSize;
    label->_dimensions = dimensions;
    label->_hAlignment = h;
    label->_vAlignment = v;
    label->updateTexture();
    label->autorelease();
    return label;
}

void Label::setString(const std::string& text) {
    _text = text;
    updateTexture();
}
void Label::setTextColor(const Color4B& color) { _textColor = color; }
void Label::setSystemFontSize(float size) {
    _fontSize = size;
    updateTexture();
}
void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    _hAlignment = h;
    _vAlignment = v;
}
void Label::updateTexture() {
    if (_dimensions.width > 0.f) setContentSize(_dimensions);
    else setContentSize(Size(_fontSize * 0.55f * static_cast<float>(_text.size()), _fontSize * 1.15f));
}

} // namespace engine
