// The part of fontconfig the engine uses (see ../README.md): every family name matches the one font
// the game ships, COMPAT_FONT_FILE (set by the browser build).
#pragma once

typedef unsigned char FcChar8;
typedef int FcBool;
typedef struct FcPatternCompat FcPattern;
typedef struct FcConfigCompat FcConfig;
typedef enum { FcResultMatch, FcResultNoMatch, FcResultTypeMismatch, FcResultNoId, FcResultOutOfMemory } FcResult;
typedef enum { FcMatchPattern, FcMatchFont, FcMatchScan } FcMatchKind;

#define FC_FILE "file"

FcBool FcInit(void);
void FcFini(void);
FcPattern* FcNameParse(const FcChar8* name);
FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind);
void FcDefaultSubstitute(FcPattern* pattern);
FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result);
FcResult FcPatternGetString(const FcPattern* pattern, const char* object, int n, FcChar8** value);
void FcPatternDestroy(FcPattern* pattern);
