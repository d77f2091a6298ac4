// System-font labels: the platform's font source (FontSource.h) finds the file for the family name,
// the file utilities read it (a packaged font included), FreeType rasterises the glyphs
// into one texture that the label (a sprite) shows. Font sizes are in design units (one unit, one
// pixel of the texture).
#include "engine/nodes/Label.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/nodes/FontSource.h"
#include "engine/render/Texture2D.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

// One FreeType library and one face per font file, for the life of the process (main thread only).
class FontLibrary {
public:
    static FontLibrary& instance() {
        static FontLibrary library;
        return library;
    }

    FontSource& source() {
        // Built on first use, and again after setSource(nullptr), which is how null brings back
        // the build's default. The reference returned lasts until the next setSource.
        if (!_source) _source = createDefaultFontSource();
        return *_source;
    }
    void setSource(std::unique_ptr<FontSource> source) {
        _source = std::move(source);
        _files.clear(); // names are found again through the new source
    }

    // The font file for a family name or a font file name; "" when nothing fits.
    std::string resolve(const std::string& font) {
        auto it = _files.find(font);
        if (it != _files.end()) return it->second;
        std::string file;
        // The extension is matched in lower case only, and the name must be longer than it: ".ttf"
        // alone is treated as a family name.
        const bool isFile = font.size() > 4 && (font.compare(font.size() - 4, 4, ".ttf") == 0 ||
                                                font.compare(font.size() - 4, 4, ".otf") == 0);
        if (isFile) file = FileUtils::getInstance().fullPathForFilename(font);
        // A font file that is not found falls back to the "sans-serif" family instead of passing
        // its file name to the source as a family.
        if (file.empty()) file = source().fontFileFor(isFile ? std::string("sans-serif") : font);
        if (file.empty()) log("no font found for \"%s\"", font.c_str());
        // An empty answer is stored too, so a missing font is searched for and logged once per
        // name until the source changes.
        _files[font] = file;
        return file;
    }

    // Returns a face shared by every label using this file, or null. Its size is whatever the last
    // caller set, so set the size before measuring or drawing.
    FT_Face face(const std::string& file) {
        if (file.empty() || !_library) return nullptr;
        auto it = _faces.find(file);
        if (it != _faces.end()) return it->second;
        // The face reads from memory, so a font inside the app package opens like one on disk; the
        // bytes live as long as the face.
        FT_Face face = nullptr;
        auto bytes = std::make_unique<std::vector<uint8_t>>();
        if (!FileUtils::getInstance().getDataFromFile(file, *bytes) || bytes->empty() ||
            FT_New_Memory_Face(_library, bytes->data(), FT_Long(bytes->size()), 0, &face) != 0) {
            log("cannot open the font %s", file.c_str());
            face = nullptr;
            bytes.reset();
        }
        // A failure is stored as null, so a broken font is not read again for each label.
        _faces[file] = face;
        // FreeType does not copy the memory it is given, so the bytes must be kept as long as the
        // face is open.
        if (bytes) _fontBytes.push_back(std::move(bytes));
        return face;
    }

    ~FontLibrary() {
        // Faces go before the library that owns them. The members, including the font bytes the
        // faces read, are destroyed only after this body ends.
        for (auto& entry : _faces)
            if (entry.second) FT_Done_Face(entry.second);
        if (_library) FT_Done_FreeType(_library);
    }

private:
    FontLibrary() {
        if (FT_Init_FreeType(&_library) != 0) {
            log("FreeType does not start: labels draw nothing");
            // With a null library face() returns null, and labels take their path without a
            // texture.
            _library = nullptr;
        }
    }

    FT_Library _library = nullptr;
    std::unique_ptr<FontSource> _source;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> _fontBytes;
    std::unordered_map<std::string, std::string> _files;
    std::unordered_map<std::string, FT_Face> _faces;
};

} // namespace

void setFontSource(std::unique_ptr<FontSource> source) { FontLibrary::instance().setSource(std::move(source)); }
FontSource& fontSource() { return FontLibrary::instance().source(); }

namespace {

// Decodes UTF-8 to code points, with U+FFFD for bytes that do not form a sequence. The lead byte
// gives the length and top bits, and each further byte adds six: E2 82 AC goes 0x2, 0x82, 0x20AC.
std::vector<char32_t> decodeUtf8(const std::string& s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 0x6) len = 2, cp = c & 0x1F;
        else if ((c >> 4) == 0xE) len = 3, cp = c & 0x0F;
        else if ((c >> 3) == 0x1E) len = 4, cp = c & 0x07;
        else len = 1;
        if (len > 1) {
            if (i + len > s.size()) {
                cp = 0xFFFD;
                // A sequence cut off by the end of the text uses up one byte; its remaining bytes
                // are then decoded alone and become U+FFFD too.
                len = 1;
            } else {
                for (int k = 1; k < len; ++k) {
                    const unsigned char cc = static_cast<unsigned char>(s[i + k]);
                    if ((cc >> 6) != 0x2) {
                        cp = 0xFFFD;
                        // Skips only the bytes before the one that does not fit, so that byte is
                        // decoded afresh: E2 41 42 gives U+FFFD, 'A', 'B'.
                        len = k;
                        break;
                    }
                    cp = (cp << 6) | (cc & 0x3F);
                }
            }
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// Pen advance of a run of characters, kerning included, in pixels.
float runWidth(FT_Face face, const std::vector<char32_t>& text, size_t from, size_t to) {
    // FreeType advances are in 1/64 pixel; they are summed as integers and divided once at the
    // end. The face must already have the label's size.
    FT_Pos width = 0;
    FT_UInt previous = 0;
    for (size_t i = from; i < to; ++i) {
        const FT_UInt glyph = FT_Get_Char_Index(face, text[i]);
        if (previous && glyph && FT_HAS_KERNING(face)) {
            FT_Vector k;
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &k) == 0) width += k.x;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) width += face->glyph->advance.x;
        previous = glyph;
    }
    return float(width) / 64.f;
}

struct Line {
    size_t from, to; // characters [from, to)
    float width;
};

// Splits at line breaks and, when `maxWidth` > 0, wraps at spaces (a word longer than the line is cut).
std::vector<Line> layoutLines(FT_Face face, const std::vector<char32_t>& text, float maxWidth) {
    std::vector<Line> lines;
    size_t start = 0;
    // The <= gives empty text one empty line, and a text ending in a line break an empty last
    // line.
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != U'\n') ++end;
        // One paragraph [start, end).
        size_t lineStart = start;
        while (true) {
            size_t lineEnd = end;
            if (maxWidth > 0.f && runWidth(face, text, lineStart, end) > maxWidth) {
                // Finds the longest prefix that fits and the last space in it. With 10-pixel
                // characters and a limit of 50, "ab cdef" fits up to "ab cd", so the line ends at
                // the space and "cdef" starts the next.
                size_t lastSpace = std::string::npos;
                size_t fit = lineStart;
                for (size_t i = lineStart; i < end; ++i) {
                    if (runWidth(face, text, lineStart, i + 1) > maxWidth) break;
                    fit = i + 1;
                    if (text[i] == U' ') lastSpace = i;
                }
                // A space at the very start is no break point, as it would leave an empty line.
                // With no usable space the word is cut, taking at least one character even if that
                // is too wide; otherwise the loop would never advance.
                if (lastSpace != std::string::npos && lastSpace > lineStart) lineEnd = lastSpace;
                else lineEnd = std::max(fit, lineStart + 1);
            }
            lines.push_back(Line{lineStart, lineEnd, runWidth(face, text, lineStart, lineEnd)});
            if (lineEnd >= end) break;
            lineStart = lineEnd;
            while (lineStart < end && text[lineStart] == U' ') ++lineStart;
            // Only spaces were left, so the paragraph ends without an extra empty line.
            if (lineStart >= end) break;
        }
        if (end >= text.size()) break;
        start = end + 1;
    }
    return lines;
}

} // namespace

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
    // The same text is skipped only if it is already drawn or empty; a label left without a
    // texture tries again.
    if (text == _text && (_texture || text.empty())) return;
    _text = text;
    updateTexture();
}

void Label::setTextColor(const Color4B& color) {
    // The colour is written into the pixels, so a change means drawing the text again.
    if (color == _textColor) return;
    _textColor = color;
    updateTexture();
}

void Label::setSystemFontSize(float size) {
    _fontSize = size;
    updateTexture();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    _hAlignment = h;
    _vAlignment = v;
    updateTexture();
}

void Label::updateTexture() {
    FontLibrary& fonts = FontLibrary::instance();
    _fontFile = fonts.resolve(_fontName.empty() ? std::string("sans-serif") : _fontName);
    FT_Face face = fonts.face(_fontFile);
    const float size = std::max(1.f, _fontSize);
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 12 becomes 768. This is set on
    // each update because other labels share the face.
    if (!face || FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.f)), 72, 72) != 0) {
        _texture.reset();
        _rect = Rect();
        setContentSize(_dimensions.width > 0.f ? _dimensions : Size::ZERO);
        return;
    }
    const std::vector<char32_t> text = decodeUtf8(_text);
    const std::vector<Line> lines = layoutLines(face, text, _dimensions.width);
    const float ascender = float(face->size->metrics.ascender) / 64.f;
    // Rounded up to whole pixels, so every line sits at the same fraction of a pixel: 14.3 becomes
    // 15.
    const float lineHeight = std::ceil(float(face->size->metrics.height) / 64.f);
    float textWidth = 0.f;
    for (const Line& l : lines) textWidth = std::max(textWidth, l.width);
    const float textHeight = lineHeight * float(lines.size());
    const int width = _dimensions.width > 0.f ? int(std::ceil(_dimensions.width)) : int(std::ceil(textWidth));
    const int height = _dimensions.height > 0.f ? int(std::ceil(_dimensions.height)) : int(std::ceil(textHeight));

    // There is nothing to draw, so no texture is made. A fixed width or height still counts in the
    // content size; without a fixed height it is 0.
    if (text.empty() || width <= 0 || height <= 0) {
        _texture.reset();
        _rect = Rect();
        setContentSize(Size(float(std::max(width, 0)), _dimensions.height > 0.f ? float(height) : 0.f));
        return;
    }

    std::vector<uint8_t> coverage(size_t(width) * height, 0);
    float top = 0.f; // rows from the top
    // Goes negative when the text is taller than a fixed height, and the rows outside are clipped
    // below. A 25-pixel text in a 40-pixel box starts at row 7.
    if (_vAlignment == TextVAlignment::CENTER) top = std::floor((float(height) - textHeight) / 2.f);
    else if (_vAlignment == TextVAlignment::BOTTOM) top = float(height) - textHeight;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        float penX = 0.f;
        if (_hAlignment == TextHAlignment::CENTER) penX = std::floor((float(width) - line.width) / 2.f);
        else if (_hAlignment == TextHAlignment::RIGHT) penX = float(width) - line.width;
        const float baseline = top + float(li) * lineHeight + std::round(ascender);
        // The pen stays in 1/64 pixel and is cut to whole pixels only when a glyph is placed, so
        // fractions add up: two advances of 480 put the third glyph at 15, not 14. Kerning and
        // advances must follow runWidth, or lines would not match their measured widths.
        FT_Pos pen = static_cast<FT_Pos>(std::lround(penX * 64.f));
        FT_UInt previous = 0;
        for (size_t i = line.from; i < line.to; ++i) {
            const FT_UInt glyph = FT_Get_Char_Index(face, text[i]);
            if (previous && glyph && FT_HAS_KERNING(face)) {
                FT_Vector k;
                if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &k) == 0) pen += k.x;
            }
            previous = glyph;
            // A glyph that fails to load moves the pen by nothing, just as it adds nothing in
            // runWidth.
            if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            const int ox = int(pen >> 6) + slot->bitmap_left;
            // bitmap_top counts upwards from the baseline while rows count downwards: baseline 15
            // and bitmap_top 11 start the glyph at row 4.
            const int oy = int(baseline) - slot->bitmap_top;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                for (unsigned r = 0; r < bm.rows; ++r) {
                    const int y = oy + int(r);
                    if (y < 0 || y >= height) continue;
                    // The pitch is the byte step between rows; it can be larger than the width and
                    // can be negative, hence the signed arithmetic.
                    const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
                    for (unsigned c = 0; c < bm.width; ++c) {
                        const int x = ox + int(c);
                        if (x < 0 || x >= width) continue;
                        uint8_t& dst = coverage[size_t(y) * width + x];
                        // Neighbouring glyph boxes can overlap, so the stronger coverage is kept;
                        // plain assignment would let one glyph's empty corner erase part of
                        // another.
                        dst = std::max(dst, src[c]);
                    }
                }
            }
            pen += slot->advance.x;
        }
    }

    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(size_t(width) * height * 4, 0);
    for (size_t i = 0; i < coverage.size(); ++i) {
        uint8_t* p = &image.rgba[i * 4];
        // Every pixel gets the text colour, even where coverage is 0, and only alpha varies.
        // Smoothed edges thus blend towards the same colour instead of black.
        p[0] = _textColor.r;
        p[1] = _textColor.g;
        p[2] = _textColor.b;
        // Adding 127 rounds to nearest: coverage 200 with alpha 128 gives 25727 / 255 = 100, and
        // full coverage with alpha 255 stays 255.
        p[3] = static_cast<uint8_t>((coverage[i] * _textColor.a + 127) / 255);
    }
    Texture2D* texture = Texture2D::createWithImage(std::move(image));
    // In a new GL context the text is drawn again, the same way: its pixels need not be kept.
    if (texture)
        texture->setRemake([text = _text, font = _fontName, size = _fontSize, dimensions = _dimensions, h = _hAlignment,
                            v = _vAlignment, colour = _textColor]() {
            // Works from captured copies and not from this label, which may have changed or gone
            // by the time it runs. The new label is drawn in white first, so the colour has to be
            // set before its pixels are taken.
            Label* again = Label::createWithSystemFont(text, font, size, dimensions, h, v);
            again->setTextColor(colour);
            Image pixels;
            if (Texture2D* drawn = again->getTexture()) {
                pixels.width = drawn->getPixelsWide();
                pixels.height = drawn->getPixelsHigh();
                pixels.rgba = drawn->getPixels();
            }
            return pixels;
        });
    initWithTexture(texture, Rect(0.f, 0.f, float(width), float(height)));
}

} // namespace engine
