// The part of FreeType the engine uses (see README.md): a face from a font in memory, its size in pixels
// per em, character to glyph, kerning, and a glyph's advance and 8-bit coverage bitmap; through
// stb_truetype. As with FreeType's default (hinted) loading, advances, kerning and the line metrics
// are whole pixels; the outlines are rasterised without hinting.
#pragma once

#include <cstddef>

#define FT_FREETYPE_H "ft2build.h"

typedef int FT_Error;
typedef long FT_Pos;
typedef long FT_F26Dot6;
typedef unsigned int FT_UInt;
typedef unsigned long FT_ULong;
typedef long FT_Long;
typedef int FT_Int;

typedef struct FT_Vector_ {
    FT_Pos x, y;
} FT_Vector;

enum { FT_PIXEL_MODE_NONE = 0, FT_PIXEL_MODE_MONO, FT_PIXEL_MODE_GRAY };

typedef struct FT_Bitmap_ {
    unsigned int rows;
    unsigned int width;
    int pitch;
    unsigned char* buffer;
    unsigned char pixel_mode;
} FT_Bitmap;

typedef struct FT_GlyphSlotRec_ {
    FT_Vector advance;
    FT_Bitmap bitmap;
    FT_Int bitmap_left;
    FT_Int bitmap_top;
} FT_GlyphSlotRec, *FT_GlyphSlot;

typedef struct FT_Size_Metrics_ {
    unsigned short x_ppem, y_ppem;
    FT_Pos ascender, descender, height, max_advance;
} FT_Size_Metrics;

typedef struct FT_SizeRec_ {
    FT_Size_Metrics metrics;
} FT_SizeRec, *FT_Size;

struct FT_FaceCompat;

typedef struct FT_FaceRec_ {
    FT_Long face_flags;
    FT_GlyphSlot glyph;
    FT_Size size;
    FT_FaceCompat* compat;
} FT_FaceRec, *FT_Face;

typedef struct FT_LibraryRec_* FT_Library;

#define FT_FACE_FLAG_KERNING (1L << 6)
#define FT_HAS_KERNING(face) (((face)->face_flags & FT_FACE_FLAG_KERNING) != 0)
#define FT_LOAD_DEFAULT 0x0
#define FT_LOAD_RENDER 0x4
#define FT_KERNING_DEFAULT 0

FT_Error FT_Init_FreeType(FT_Library* library);
FT_Error FT_Done_FreeType(FT_Library library);
// The bytes must live as long as the face.
FT_Error FT_New_Memory_Face(FT_Library library, const unsigned char* bytes, FT_Long size, FT_Long index, FT_Face* face);
FT_Error FT_Done_Face(FT_Face face);
FT_Error FT_Set_Char_Size(FT_Face face, FT_F26Dot6 width, FT_F26Dot6 height, FT_UInt hdpi, FT_UInt vdpi);
FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong charcode);
FT_Error FT_Get_Kerning(FT_Face face, FT_UInt left, FT_UInt right, FT_UInt mode, FT_Vector* kerning);
FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyph, int flags);
