// The desktop's font source: fontconfig matches the family name against the fonts installed on the
// machine. Only the desktop builds compile this file (an Android or web build has no fontconfig).
#include "engine/nodes/FontSource.h"

#include <fontconfig/fontconfig.h>

namespace engine {
namespace {

class FontconfigFontSource : public FontSource {
public:
    ~FontconfigFontSource() override {
        if (_used) FcFini();
    }

    std::string fontFileFor(const std::string& family) override {
        if (!FcInit()) return {};
        _used = true;
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
        if (!pattern) return {};
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        std::string file;
        if (match) {
            FcChar8* path = nullptr;
            if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                file = reinterpret_cast<const char*>(path);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        return file;
    }

private:
    bool _used = false;
};

} // namespace

std::unique_ptr<FontSource> createDefaultFontSource() { return std::make_unique<FontconfigFontSource>(); }

} // namespace engine
