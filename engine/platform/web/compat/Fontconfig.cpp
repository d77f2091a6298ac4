// fontconfig stand-in (see fontconfig/fontconfig.h): the shipped font for every family.
#include "fontconfig/fontconfig.h"

#include <cstring>
#include <string>

#ifndef COMPAT_FONT_FILE
#error "COMPAT_FONT_FILE must name the font file the build ships"
#endif

// Answers font lookups with the one file compiled in as COMPAT_FONT_FILE: a parsed name gives an
// empty pattern, and only FcFontMatch makes one that holds a path to read.
struct FcPatternCompat {
    std::string file;
};

FcBool FcInit(void) { return 1; }
void FcFini(void) {}
FcPattern* FcNameParse(const FcChar8*) { return new FcPatternCompat(); }
FcBool FcConfigSubstitute(FcConfig*, FcPattern*, FcMatchKind) { return 1; }
void FcDefaultSubstitute(FcPattern*) {}

FcPattern* FcFontMatch(FcConfig*, FcPattern*, FcResult* result) {
    if (result) *result = FcResultMatch;
    return new FcPatternCompat{COMPAT_FONT_FILE};
}

// The path points into the pattern's own string, so the caller must not free it or use it after
// FcPatternDestroy.
FcResult FcPatternGetString(const FcPattern* pattern, const char* object, int n, FcChar8** value) {
    if (!pattern || n != 0 || std::strcmp(object, FC_FILE) != 0 || pattern->file.empty()) return FcResultNoMatch;
    *value = reinterpret_cast<FcChar8*>(const_cast<char*>(pattern->file.c_str()));
    return FcResultMatch;
}

void FcPatternDestroy(FcPattern* pattern) { delete pattern; }
