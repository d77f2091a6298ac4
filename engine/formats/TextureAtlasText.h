// Reader for the text texture-atlas format exported next to skeletons (the libGDX layout): pages, each
// an image file line followed by "key: value" lines (size, format, filter, repeat, pma), then regions,
// each a name line followed by its own "key: value" lines (rotate, xy, size, orig, offset, index, or
// the newer bounds and offsets). Pages are separated by blank lines. Pure text: no images are read.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct AtlasRegionData {
    std::string name;
    int page = 0;
    // In the page image, pixels from its top-left corner. width/height are the region as it appears
    // in the skeleton (unrotated); a rotated region occupies height x width pixels of the page.
    int x = 0, y = 0, width = 0, height = 0;
    // The whole image before transparent edges were stripped, and where the kept part sits in it
    // (from its bottom-left corner).
    int originalWidth = 0, originalHeight = 0;
    int offsetX = 0, offsetY = 0;
    int degrees = 0; // 0 or 90 (packed turned a quarter counter-clockwise)
    int index = -1;
};

struct AtlasPageData {
    std::string file;
    int width = 0, height = 0;
    bool linear = true;
    bool premultiplied = false;
};

struct AtlasData {
    std::vector<AtlasPageData> pages;
    std::vector<AtlasRegionData> regions;
    // The first region of that name; null when there is none.
    const AtlasRegionData* findRegion(const std::string& name) const;

    // The reader's index of the regions by name (a list built by hand is searched in order).
    std::unordered_map<std::string, size_t> regionIndex;
    size_t indexedRegions = 0;
};

// The largest atlas text read.
constexpr size_t kMaxAtlasBytes = size_t(4) << 20;

// An image name read from a data file, made safe to look up next to that file: a name that is absolute
// or climbs out with ".." (an artist's own disk path, or a hostile file) is cut down to its last
// component; "" stays "".
std::string sanitizeDataFileName(const std::string& name);

// False with a reason on a line it cannot read (a region before any page, a malformed number, a
// region outside its page, a size or count beyond sane limits, a text larger than kMaxAtlasBytes).
bool parseTextureAtlas(const std::string& text, AtlasData& out, std::string& error);

} // namespace engine
