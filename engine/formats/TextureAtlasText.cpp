/*
 * Turns atlas text into pages and regions in one pass over the lines, driven by a small state
 * machine: a name line opens a page or a region, and the fields after it fill in the entry opened
 * last. A region is checked only once its fields are complete, when the next name, a blank line or
 * the end of the text closes it. Work goes into a local atlas that replaces the caller's on
 * success, so a failed parse leaves an empty one. The name index is built last, and lookups by
 * name use it while it still matches the list.
 */
#include "engine/formats/TextureAtlasText.h"

#include <cerrno>
#include <cstdlib>

namespace engine {
namespace {

// readInts applies this limit to both signs, so a sum such as x + width stays within 65536 and
// cannot overflow an int.
constexpr int kMaxPixels = 1 << 15; // a page or region side beyond this is not an atlas we made
constexpr size_t kMaxRegions = 100000;

// Carriage returns count as blanks, so text with CRLF line ends parses the same. A string of
// blanks only gives "", which is how the parser recognises a separator line.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// "a, b, c" -> up to `max` integers; false when a field is not an integer in range.
bool readInts(const std::string& value, int* out, int count) {
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        const size_t comma = value.find(',', pos);
        const std::string field = trim(value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (field.empty()) return false;
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(field.c_str(), &end, 10);
        // The whole field must be a number: "12px" stops strtol at 'p' and fails. ERANGE catches
        // values too long for a long.
        if (*end || errno == ERANGE || v < -kMaxPixels || v > kMaxPixels) return false;
        out[i] = static_cast<int>(v);
        // The text ended at this field, which is right only if it was the last one wanted: "4, 5"
        // read as four integers fails here at i == 1. Fields before the failure are already stored
        // in out.
        if (comma == std::string::npos) return i == count - 1;
        pos = comma + 1;
    }
    return true; // extra fields (e.g. a 4-value "offsets" read as 2) are ignored by the caller's choice
}

} // namespace

std::string sanitizeDataFileName(const std::string& name) {
    bool climbs = !name.empty() && (name[0] == '/' || name[0] == '\\');
    size_t start = 0;
    while (!climbs && start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        // A component counts only when it is exactly "..", so "a..b/c.png" is returned unchanged
        // while "../art/a.png" becomes "a.png".
        if (name.compare(start, end - start, "..") == 0) climbs = true;
        start = end + 1;
    }
    if (!climbs) return name;
    const size_t slash = name.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // A name that ends in ".." has no usable last component, so "/art/.." gives "".
    return base == ".." ? std::string() : base;
}

const AtlasRegionData* AtlasData::findRegion(const std::string& name) const {
    // The index is used only while its count equals the list's; otherwise the scan below answers.
    // Both give the first of several regions with the same name.
    if (indexedRegions == regions.size() && !regions.empty()) {
        const auto it = regionIndex.find(name);
        return it == regionIndex.end() ? nullptr : &regions[it->second];
    }
    for (const AtlasRegionData& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

bool parseTextureAtlas(const std::string& text, AtlasData& out, std::string& error) {
    out = AtlasData();
    AtlasData atlas;
    enum class State { ExpectPage, InPage, InRegion } state = State::ExpectPage;
    bool regionHasSize = false, regionHasOrig = false;
    size_t lineNo = 0;
    size_t pos = 0;
    if (text.size() > kMaxAtlasBytes) {
        error = "larger than " + std::to_string(kMaxAtlasBytes >> 20) + " MB";
        return false;
    }

    // Closes the open region, if there is one. It must run before the state changes or another
    // region is appended, because it looks at the state and at regions.back().
    auto finishRegion = [&]() -> bool {
        if (state != State::InRegion) return true;
        AtlasRegionData& r = atlas.regions.back();
        if (!regionHasSize) {
            error = "region \"" + r.name + "\" has no size";
            return false;
        }
        if (!regionHasOrig) {
            r.originalWidth = r.width;
            r.originalHeight = r.height;
        }
        const AtlasPageData& page = atlas.pages[static_cast<size_t>(r.page)];
        // A region turned by 90 takes its height across the page: 30 x 10 at x = 100 covers
        // columns 100 to 109 and needs a page at least 110 wide.
        const int packedW = r.degrees == 90 ? r.height : r.width;
        const int packedH = r.degrees == 90 ? r.width : r.height;
        // A page side of 0 means the text gave no size, so that side has no upper limit to check.
        // Negative sizes, which the "size" and "bounds" fields let through, are refused here.
        if (r.x < 0 || r.y < 0 || r.width < 0 || r.height < 0 || (page.width > 0 && r.x + packedW > page.width) ||
            (page.height > 0 && r.y + packedH > page.height)) {
            error = "region \"" + r.name + "\" lies outside its page";
            return false;
        }
        return true;
    };

    // The <= lets empty text make one pass as a blank line; it then ends with "no pages".
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        const std::string raw = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        const std::string line = trim(raw);
        if (line.empty()) {
            if (!finishRegion()) return false;
            if (state != State::ExpectPage) state = State::ExpectPage;
            if (nl >= text.size()) break;
            continue;
        }
        const size_t colon = line.find(':');
        const bool isField = colon != std::string::npos;
        if (!isField) {
            // A name line: a new page after a blank line, a new region otherwise.
            if (!finishRegion()) return false;
            // Only a blank line or the start of the text leads to this state, so a region always
            // has a page before it and its page number is never -1.
            if (state == State::ExpectPage) {
                AtlasPageData page;
                page.file = sanitizeDataFileName(line);
                atlas.pages.push_back(page);
                state = State::InPage;
            } else {
                if (atlas.regions.size() >= kMaxRegions) {
                    error = "too many regions";
                    return false;
                }
                AtlasRegionData region;
                region.name = line;
                region.page = static_cast<int>(atlas.pages.size()) - 1;
                atlas.regions.push_back(region);
                state = State::InRegion;
                regionHasSize = regionHasOrig = false;
            }
            if (nl >= text.size()) break;
            continue;
        }
        const std::string key = trim(line.substr(0, colon));
        const std::string value = trim(line.substr(colon + 1));
        int v[4] = {0, 0, 0, 0};
        auto bad = [&](const char* what) {
            // Always returns false, so a field can set the message and leave the parser in one
            // statement.
            error = "line " + std::to_string(lineNo) + ": bad " + what;
            return false;
        };
        if (state == State::ExpectPage) {
            error = "line " + std::to_string(lineNo) + ": a field before any page";
            return false;
        }
        if (state == State::InPage) {
            AtlasPageData& page = atlas.pages.back();
            if (key == "size") {
                if (!readInts(value, v, 2) || v[0] < 0 || v[1] < 0) return bad("page size");
                page.width = v[0];
                page.height = v[1];
            } else if (key == "filter") {
                // Either word in either half is enough: "Nearest,Linear" gives linear,
                // "Nearest,Nearest" does not. Without a filter line the page keeps its default,
                // linear.
                page.linear = value.find("Linear") != std::string::npos || value.find("MipMap") != std::string::npos;
            } else if (key == "pma") {
                page.premultiplied = value == "true";
            } // format, repeat and unknown page fields do not change how we draw
        } else {
            AtlasRegionData& r = atlas.regions.back();
            if (key == "rotate") {
                if (value == "true" || value == "90") r.degrees = 90;
                else if (value == "false" || value == "0") r.degrees = 0;
                else return bad("rotate");
            } else if (key == "xy") {
                if (!readInts(value, v, 2)) return bad("xy");
                r.x = v[0];
                r.y = v[1];
            } else if (key == "size") {
                if (!readInts(value, v, 2)) return bad("size");
                r.width = v[0];
                r.height = v[1];
                regionHasSize = true;
            } else if (key == "bounds") {
                if (!readInts(value, v, 4)) return bad("bounds");
                r.x = v[0];
                r.y = v[1];
                r.width = v[2];
                r.height = v[3];
                regionHasSize = true;
            } else if (key == "orig") {
                if (!readInts(value, v, 2) || v[0] < 0 || v[1] < 0) return bad("orig");
                r.originalWidth = v[0];
                r.originalHeight = v[1];
                regionHasOrig = true;
            } else if (key == "offset") {
                if (!readInts(value, v, 2)) return bad("offset");
                r.offsetX = v[0];
                r.offsetY = v[1];
            } else if (key == "offsets") {
                if (!readInts(value, v, 4) || v[2] < 0 || v[3] < 0) return bad("offsets");
                r.offsetX = v[0];
                r.offsetY = v[1];
                r.originalWidth = v[2];
                r.originalHeight = v[3];
                regionHasOrig = true;
            } else if (key == "index") {
                if (!readInts(value, v, 1)) return bad("index");
                r.index = v[0];
            } // split, pad and unknown region fields are for nine-patches we do not draw
        }
        if (nl >= text.size()) break;
    }
    // The last region has no line after it to close it, so it is checked here. After a closing
    // blank line this does nothing.
    if (!finishRegion()) return false;
    if (atlas.pages.empty()) {
        error = "no pages";
        return false;
    }
    atlas.regionIndex.reserve(atlas.regions.size());
    // emplace keeps the entry already there, so the first of two equal names wins, as in the scan.
    // Positions are stored rather than pointers, so they still hold after the list is moved or
    // copied.
    for (size_t i = 0; i < atlas.regions.size(); ++i) atlas.regionIndex.emplace(atlas.regions[i].name, i);
    atlas.indexedRegions = atlas.regions.size();
    out = std::move(atlas);
    return true;
}

} // namespace engine
