// FreeType stand-in (see ft2build.h) over stb_truetype. This file holds stb_truetype's implementation.
#include "ft2build.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

// Opens a font from memory, scales it and renders its glyphs to 8-bit coverage through
// stb_truetype. A face must be opened and given a size before glyphs load, because the size call
// sets the scale that metrics, kerning and rendering share. Each face has one glyph slot and one
// pixel buffer, so loading a glyph replaces the one before.
struct FT_LibraryRec_ {
    int unused = 0;
};

struct FT_FaceCompat {
    stbtt_fontinfo info;
    float scale = 0.f; // pixels per font unit
    std::vector<unsigned char> bitmap;
    FT_GlyphSlotRec slot{};
    FT_SizeRec size{};
};

namespace {
FT_Pos wholePixels(float pixels) { return FT_Pos(std::lround(pixels)) * 64; }
} // namespace

FT_Error FT_Init_FreeType(FT_Library* library) {
    *library = new FT_LibraryRec_();
    return 0;
}

FT_Error FT_Done_FreeType(FT_Library library) {
    delete library;
    return 0;
}

// stb_truetype keeps pointing at the font bytes, so the caller must keep them alive until
// FT_Done_Face.
FT_Error FT_New_Memory_Face(FT_Library, const unsigned char* bytes, FT_Long size, FT_Long index, FT_Face* face) {
    *face = nullptr;
    if (!bytes || size <= 0) return 1;
    auto* compat = new FT_FaceCompat();
    const int offset = stbtt_GetFontOffsetForIndex(bytes, int(index));
    if (offset < 0 || offset >= size || !stbtt_InitFont(&compat->info, bytes, offset)) {
        delete compat;
        return 2;
    }
    auto* rec = new FT_FaceRec();
    rec->compat = compat;
    rec->glyph = &compat->slot;
    rec->size = &compat->size;
    rec->face_flags = (compat->info.kern || compat->info.gpos) ? FT_FACE_FLAG_KERNING : 0;
    *face = rec;
    return 0;
}

FT_Error FT_Done_Face(FT_Face face) {
    if (!face) return 0;
    delete face->compat;
    delete face;
    return 0;
}

FT_Error FT_Set_Char_Size(FT_Face face, FT_F26Dot6 width, FT_F26Dot6 height, FT_UInt hdpi, FT_UInt vdpi) {
    if (!face) return 1;
    // A zero height takes the width, and a zero resolution falls back to the other one, then to
    // 72. A size of 768 (12 points) at 96 dpi gives 768 / 64 * 96 / 72 = 16 pixels per em.
    const FT_F26Dot6 size = height ? height : width;
    const FT_UInt dpi = vdpi ? vdpi : (hdpi ? hdpi : 72);
    const float ppem = float(size) / 64.f * float(dpi) / 72.f;
    if (!(ppem > 0.f)) return 1;
    FT_FaceCompat& c = *face->compat;
    c.scale = stbtt_ScaleForMappingEmToPixels(&c.info, ppem);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&c.info, &ascent, &descent, &gap);
    FT_Size_Metrics& m = c.size.metrics;
    m.x_ppem = m.y_ppem = static_cast<unsigned short>(std::lround(ppem));
    // Ascender rounds up and descender down, so the line box never cuts the scaled extents: 12.3
    // and -3.2 pixels become 13 and -4.
    m.ascender = FT_Pos(std::ceil(float(ascent) * c.scale)) * 64;
    m.descender = FT_Pos(std::floor(float(descent) * c.scale)) * 64;
    m.height = wholePixels(float(ascent - descent + gap) * c.scale);
    m.max_advance = 0;
    return 0;
}

FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong charcode) {
    return face ? FT_UInt(stbtt_FindGlyphIndex(&face->compat->info, int(charcode))) : 0;
}

FT_Error FT_Get_Kerning(FT_Face face, FT_UInt left, FT_UInt right, FT_UInt, FT_Vector* kerning) {
    if (!face || !kerning) return 1;
    FT_FaceCompat& c = *face->compat;
    kerning->x = wholePixels(float(stbtt_GetGlyphKernAdvance(&c.info, int(left), int(right))) * c.scale);
    kerning->y = 0;
    return 0;
}

FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyph, int flags) {
    if (!face || face->compat->scale <= 0.f) return 1;
    FT_FaceCompat& c = *face->compat;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&c.info, int(glyph), &advance, &bearing);
    c.slot.advance.x = wholePixels(float(advance) * c.scale);
    c.slot.advance.y = 0;
    // Emptied first, so a load without FT_LOAD_RENDER, or of a blank glyph, leaves no pointer to
    // the previous glyph's pixels.
    c.slot.bitmap = FT_Bitmap{};
    c.slot.bitmap_left = c.slot.bitmap_top = 0;
    if (!(flags & FT_LOAD_RENDER)) return 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&c.info, int(glyph), c.scale, c.scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    c.slot.bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    c.slot.bitmap_left = x0;
    // stb's box has y growing downwards from the baseline, FreeType's top grows upwards: y0 = -10
    // means a bitmap_top of 10.
    c.slot.bitmap_top = -y0;
    if (w <= 0 || h <= 0) return 0; // a space
    c.bitmap.assign(size_t(w) * size_t(h), 0);
    stbtt_MakeGlyphBitmap(&c.info, c.bitmap.data(), w, h, w, c.scale, c.scale, int(glyph));
    c.slot.bitmap.rows = unsigned(h);
    c.slot.bitmap.width = unsigned(w);
    c.slot.bitmap.pitch = w;
    c.slot.bitmap.buffer = c.bitmap.data();
    return 0;
}
