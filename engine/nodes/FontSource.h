// Where labels get their fonts: the contract between the label code (FreeType) and the platform's way
// of finding a font for a family name. The desktop asks fontconfig ("Arial" resolves to a
// metric-compatible font such as Liberation Sans); platforms without fontconfig (Android, the web)
// use the font shipped in the packaged files. Each build links one createDefaultFontSource(), the
// platform's own; setFontSource() replaces it at run time (tests, a platform's start-up).
#pragma once

#include <memory>
#include <string>

namespace engine {

class FontSource {
public:
    virtual ~FontSource() = default;
    // A font file for `family` ("Arial", "sans-serif"): a full path the file utilities can read (a
    // packaged path included); "" when nothing fits (the label then draws nothing, after a log line).
    virtual std::string fontFileFor(const std::string& family) = 0;
};

// The font the builds without fontconfig ship in their packaged files, and its licence beside it.
inline constexpr char kShippedFontFile[] = "fonts/LiberationSans-Regular.ttf";

// Installs the source labels use from now on (fonts already opened stay); null goes back to the
// build's default.
void setFontSource(std::unique_ptr<FontSource> source);
FontSource& fontSource();

// The build's own source: fontconfig on the desktop, the shipped font elsewhere. Defined once per
// platform build.
std::unique_ptr<FontSource> createDefaultFontSource();
// Every family is the one font file `file`, looked up through the search paths (so the packaged
// root finds it).
std::unique_ptr<FontSource> createShippedFontSource(const std::string& file = kShippedFontFile);

} // namespace engine
