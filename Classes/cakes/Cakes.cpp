// The game's three cakes, and the catalogue the scenes ask.
#include "cakes/Cakes.h"

#include "engine/base/Log.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

using engine::Vec2;

// The pattern is split once, at its first "%d": "s_1_c_%d.png" becomes "s_1_c_" and ".png". A null
// pattern leaves both halves empty, which is the same as a series that is not offered.
NumberedFile::NumberedFile(const char* pattern) {
    if (!pattern) return;
    const char* hole = std::strstr(pattern, "%d");
    if (!hole) {
        _before = pattern;
        return;
    }
    _before.assign(pattern, hole);
    // Steps over the two characters of "%d".
    _after = hole + 2;
}

// Plain joining, not printf, so any other percent sign in a name is copied as it stands. With the
// halves "s_1_c_" and ".png", 3 gives "s_1_c_3.png". An empty series gives an empty name instead
// of a bare "3".
std::string NumberedFile::operator()(int n) const {
    if (empty()) return {};
    return _before + std::to_string(n) + _after;
}

// With left 100 and right 200, x = 100 and x = 200 are both outside. When one band sits directly
// on another, a point on the shared edge belongs to neither unless the lower band has topIncluded.
bool DragBand::contains(const Vec2& p) const {
    return p.x > left && p.x < right && p.y > bottom && (topIncluded ? p.y <= top : p.y < top);
}

// The region is the union of its bands, so they may overlap and their order does not matter. With
// no bands, no point can be dragged to.
bool CakeSpec::CreamTableSpec::isInDragRegion(const Vec2& p) const {
    for (const DragBand& band : dragRegion)
        if (band.contains(p)) return true;
    return false;
}

namespace {

using json = nlohmann::json;

// Where an item the cake does not offer waits (layer points).
const Vec2 kAway(50000.f, -48976.f);

// Reads one cake's fields, remembering the first field that is missing or of the wrong kind, by its
// path ("creamTable.toolPath[3]").
class CakeReader {
public:
    // Only a reference to the caller's string is kept, so that string must outlive the reader.
    explicit CakeReader(std::string& error) : _error(error) {}

    // The lookup under every typed reader below. `path` is the prefix with its trailing dot, so
    // "creamTable." and "shape" report as "creamTable.shape". Null means absent, which is a fault
    // only when the field is required; a field present as JSON null is returned and then refused
    // by the typed reader. The pointer refers into `obj`.
    const json* field(const json& obj, const std::string& path, const char* key, bool required = true) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) fail(path + key + " is missing");
            return nullptr;
        }
        return &*it;
    }
    // On a fault it returns a shared empty object, so the caller can go on reading without checks.
    // The reads inside it fail in turn, but fail() keeps only the first message. The empty value
    // is static because a reference to it is returned.
    const json& object(const json& obj, const std::string& path, const char* key) {
        static const json empty = json::object();
        const json* f = field(obj, path, key);
        if (!f) return empty;
        // The comma runs fail() first and then yields the fallback; the readers below use the same
        // form.
        if (!f->is_object()) return fail(path + key + " is not an object"), empty;
        return *f;
    }
    float number(const json& obj, const std::string& path, const char* key) {
        const json* f = field(obj, path, key);
        if (!f) return 0.f;
        if (!f->is_number()) return fail(path + key + " is not a number"), 0.f;
        return f->get<float>();
    }
    int integer(const json& obj, const std::string& path, const char* key) {
        const json* f = field(obj, path, key);
        if (!f) return 0;
        // A number written with a decimal point, such as 3.0, is stored as floating point and is
        // refused here.
        if (!f->is_number_integer()) return fail(path + key + " is not a whole number"), 0;
        return f->get<int>();
    }
    // An empty string counts as a fault, so an empty result means either an absent optional field
    // or a fault already noted.
    std::string text(const json& obj, const std::string& path, const char* key, bool required = true) {
        const json* f = field(obj, path, key, required);
        if (!f) return {};
        if (!f->is_string() || f->get_ref<const std::string&>().empty())
            return fail(path + key + " is not a file name"), std::string();
        return f->get<std::string>();
    }
    // A series of numbered files: one "%d" in the name.
    NumberedFile series(const json& obj, const std::string& path, const char* key, bool required = true) {
        // An empty name needs no message here: text() has reported it, or the series is optional
        // and absent.
        const std::string name = text(obj, path, key, required);
        if (name.empty()) return {};
        // The first and last "%d" must be the same one. NumberedFile fills only the first, so a
        // second would stay in the file name as text.
        if (name.find("%d") == std::string::npos || name.find("%d") != name.rfind("%d"))
            return fail(path + key + " needs one %d"), NumberedFile();
        return NumberedFile(name.c_str());
    }
    // Optional: an absent flag is false, but one of the wrong kind is still a fault.
    bool flag(const json& obj, const std::string& path, const char* key) {
        const json* f = field(obj, path, key, false);
        if (!f) return false;
        if (!f->is_boolean()) return fail(path + key + " is not true or false"), false;
        return f->get<bool>();
    }
    // A point, [x, y]; `path` + `key` names it.
    Vec2 point(const json& p, const std::string& name) {
        // Longer arrays are accepted and only the first two numbers read, which lets a tool step
        // [x, y, seconds] be passed in whole.
        if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number())
            return fail(name + " is not a point [x, y]"), Vec2();
        return Vec2(p[0].get<float>(), p[1].get<float>());
    }
    Vec2 point(const json& obj, const std::string& path, const char* key) {
        const json* f = field(obj, path, key);
        return f ? point(*f, path + key) : Vec2();
    }
    // An empty list is refused too, so a description that reads without error has at least one
    // entry in each list read this way.
    const json& list(const json& obj, const std::string& path, const char* key) {
        static const json empty = json::array();
        const json* f = field(obj, path, key);
        if (!f) return empty;
        if (!f->is_array() || f->empty()) return fail(path + key + " is not a list"), empty;
        return *f;
    }
    void fail(const std::string& what) {
        // The first fault wins, because later ones are often only its consequence, such as every
        // field of a missing object.
        if (_error.empty()) _error = what;
    }

private:
    std::string& _error;
};

// Three outcomes: without the key, nothing is offered and the picture waits at kAway; with only
// "at", nothing is offered but the place is kept; with "picture" or "thumb", the offer is real and
// needs all three fields.
StickerOffer readOffer(CakeReader& r, const json& table, const char* key) {
    StickerOffer offer{{}, {}, kAway};
    const json* f = r.field(table, "stickerTable.", key, false);
    if (!f) return offer; // not offered
    if (!f->is_object()) return r.fail(std::string("stickerTable.") + key + " is not an object"), offer;
    const std::string path = std::string("stickerTable.") + key + ".";
    // Either name is enough to make both required, so dolls with a picture alone report
    // "stickerTable.dolls.thumb is missing".
    const bool offered = f->contains("picture") || f->contains("thumb");
    if (offered) {
        offer.picture = r.series(*f, path, "picture");
        offer.thumb = r.series(*f, path, "thumb");
    }
    if (offered || f->contains("at")) offer.at = r.point(*f, path, "at");
    return offer;
}

// Reads on to the end even after a fault, using zeros and empty values in place of what failed.
// The result may be used only if `error` is still empty. The x positions on the selection strip
// are left for readCakeCatalogue(), which knows the cake's place in the list.
CakeSpec readCake(const json& c, std::string& error) {
    CakeReader r(error);
    CakeSpec cake{};
    cake.kind = cakeKind(r.integer(c, "", "number"));
    cake.name = r.text(c, "", "name");

    const json& sel = r.object(c, "", "selection");
    cake.selection.image = r.text(sel, "selection.", "image");
    cake.selection.at.y = r.number(sel, "selection.", "y");
    cake.selection.nameButton = r.text(sel, "selection.", "nameButton");
    cake.selection.nameButtonAt.y = kSelectionNameButtonY;
    cake.selection.voice = r.text(sel, "selection.", "voice");
    cake.selection.voiceSeconds = r.number(sel, "selection.", "voiceSeconds");

    const json& m = r.object(c, "", "mould");
    cake.mould.mould = r.text(m, "mould.", "mould");
    cake.mould.paste = r.text(m, "mould.", "paste");
    cake.mould.front = r.text(m, "mould.", "front");
    cake.mould.kitchenAt = r.point(m, "mould.", "kitchenAt");
    cake.mould.trayAt = r.point(m, "mould.", "trayAt");
    cake.mould.baked = r.text(m, "mould.", "baked");
    cake.mould.bakedAt = r.point(m, "mould.", "bakedAt");
    cake.mould.flame = r.text(m, "mould.", "flame");

    const std::string ct = "creamTable.";
    const json& t = r.object(c, "", "creamTable");
    CakeSpec::CreamTableSpec& table = cake.creamTable;
    table.shape = r.text(t, ct, "shape");
    table.cream = r.series(t, ct, "cream");
    table.pattern = r.series(t, ct, "pattern");
    table.patternThumb = r.series(t, ct, "patternThumb");
    // Optional: a cake without it has an empty series here.
    table.patternThumbCream = r.series(t, ct, "patternThumbCream", false);
    table.patternButton = r.text(t, ct, "patternButton");
    table.outline = r.text(t, ct, "outline");
    table.shapeAt = r.point(t, ct, "shapeAt");
    table.creamAt = r.point(t, ct, "creamAt");
    table.patternAt = r.point(t, ct, "patternAt");
    table.patternButtonAt = r.point(t, ct, "patternButtonAt");
    table.patternCount = r.integer(t, ct, "patternCount");
    // A missing count reads as 0 and also ends up here, but its "is missing" message came first
    // and stays.
    if (table.patternCount < 1) r.fail(ct + "patternCount is not at least 1");
    table.patternStripWidth = r.number(t, ct, "patternStripWidth");
    const json& landing = r.object(t, ct, "decorLanding");
    table.decorMinX = r.integer(landing, ct + "decorLanding.", "minX");
    table.decorMaxX = r.integer(landing, ct + "decorLanding.", "maxX");
    table.decorMinY = r.integer(landing, ct + "decorLanding.", "minY");
    table.decorMaxY = r.integer(landing, ct + "decorLanding.", "maxY");
    // An empty text has already been reported, so the last branch below speaks up only for an
    // unknown word.
    const std::string reveal = r.text(t, ct, "reveal");
    if (reveal == "fromTop") table.reveal = CreamReveal::FromTop;
    else if (reveal == "fromLeft") table.reveal = CreamReveal::FromLeft;
    else if (!reveal.empty()) r.fail(ct + "reveal is not \"fromTop\" or \"fromLeft\"");
    table.toolStart = r.point(t, ct, "toolStart");
    const json& path = r.list(t, ct, "toolPath");
    for (size_t i = 0; i < path.size(); ++i) {
        const json& step = path[i];
        const std::string name = ct + "toolPath[" + std::to_string(i) + "]";
        // The length must be exactly 3. The x and y are left to point(), which checks them under
        // the same name.
        if (!step.is_array() || step.size() != 3 || !step[2].is_number()) {
            r.fail(name + " is not [x, y, seconds]");
            continue;
        }
        table.toolPath.push_back({r.point(step, name), step[2].get<float>()});
    }
    const json& region = r.list(t, ct, "dragRegion");
    for (size_t i = 0; i < region.size(); ++i) {
        const std::string name = ct + "dragRegion[" + std::to_string(i) + "].";
        // A band that is not an object is read as an empty one, so it is reported as
        // "creamTable.dragRegion[0].left is missing". The reference keeps the temporary alive for
        // the whole pass.
        const json& band = region[i].is_object() ? region[i] : json::object();
        // Values in braces are evaluated left to right, so the first faulty edge in this order is
        // the one reported.
        table.dragRegion.push_back({r.number(band, name, "left"), r.number(band, name, "right"),
                                    r.number(band, name, "bottom"), r.number(band, name, "top"),
                                    r.flag(band, name, "topIncluded")});
    }

    // The sticker table stands the cream and the pattern where the cream table did, and builds the
    // birthday tag where the sponge stood.
    const json& s = r.object(c, "", "stickerTable");
    CakeSpec::StickerTableSpec& sticker = cake.stickerTable;
    // These three copies need the cream table's points, so that table has to be read before this
    // one.
    sticker.creamAt = table.creamAt;
    sticker.patternAt = table.patternAt;
    sticker.tagBuiltAt = table.shapeAt;
    sticker.decorAt = r.point(s, "stickerTable.", "decorAt");
    sticker.tagAt = r.point(s, "stickerTable.", "tagAt");
    sticker.dolls = readOffer(r, s, "dolls");
    sticker.photos = readOffer(r, s, "photos");
    sticker.tagButtonX = r.number(s, "stickerTable.", "tagButtonX");

    const json& ready = r.object(c, "", "cakeReady");
    cake.cakeReady.boardY = r.number(ready, "cakeReady.", "boardY");
    cake.cakeReady.boardScale = r.number(ready, "cakeReady.", "boardScale");
    return cake;
}

// The number twice in `cakes`, or 0.
int duplicateNumber(const std::vector<CakeSpec>& cakes) {
    // Each cake is compared with those before it, and the number of the first repeat is returned.
    for (size_t i = 0; i < cakes.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (cakes[i].kind == cakes[j].kind) return cakeNumber(cakes[i].kind);
    return 0;
}

} // namespace

// All or nothing: the first faulty cake ends the reading and drops the cakes already read. Faults
// come back in `error`, with the cake's name put in front of the reader's message.
CakeCatalogueRead readCakeCatalogue(const std::string& text) {
    CakeCatalogueRead out;
    // The last argument turns off exceptions; bad text gives a discarded value, tested next.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        out.error = "the cake description is not JSON";
        return out;
    }
    auto list = doc.find("cakes");
    if (list == doc.end() || !list->is_array() || list->empty()) {
        out.error = "the cake description has no list \"cakes\"";
        return out;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const json& entry = (*list)[i];
        // The cake is named by its number where it has one, else by its place in the list.
        auto number = entry.is_object() ? entry.find("number") : entry.end();
        // A cake second in the list whose number is the text "two" is called "the cake at place
        // 2".
        const std::string who = entry.is_object() && number != entry.end() && number->is_number_integer()
                                    ? "cake " + std::to_string(number->get<int>())
                                    : "the cake at place " + std::to_string(i + 1);
        std::string error;
        if (!entry.is_object()) error = "is not an object";
        const CakeSpec cake = entry.is_object() ? readCake(entry, error) : CakeSpec{};
        // Checked only when nothing else failed, since a missing number also reads as 0 and has
        // its own message.
        if (error.empty() && cakeNumber(cake.kind) < 1) error = "number is not at least 1";
        if (!error.empty()) {
            out.error = who + ": " + error;
            out.cakes.clear();
            return out;
        }
        out.cakes.push_back(cake);
        CakeSpec& placed = out.cakes.back();
        // The place in the list decides the page, not the cake's number. The third cake (i = 2)
        // stands at 2 * 768 + 386 = 1922, its name button at 1922.5.
        placed.selection.at.x = static_cast<float>(i) * kSelectionPageWidth + kSelectionFirstPageX;
        placed.selection.nameButtonAt.x = placed.selection.at.x + kSelectionNameButtonShift;
    }
    // Every number is at least 1 by now, so 0 can only mean there is no repeat.
    if (const int twice = duplicateNumber(out.cakes)) {
        out.error = "cake " + std::to_string(twice) + ": number " + std::to_string(twice) + " is used by two cakes";
        out.cakes.clear();
    }
    return out;
}

namespace {

// The folder named by TOVANELLE_CAKES, with its trailing slash, or empty.
std::string overrideFolder() {
    const char* folder = std::getenv("TOVANELLE_CAKES");
    // Unset and set to nothing both mean no folder.
    if (!folder || !*folder) return {};
    std::string dir = folder;
    // The slash lets callers append a file name directly.
    if (dir.back() != '/') dir += '/';
    return dir;
}

// The cakes of the folder's own description, or nothing (with an error line) when it does not read.
bool readOverride(const std::string& dir, std::vector<CakeSpec>& cakes) {
    std::ifstream in(dir + "cakes.json", std::ios::binary);
    if (!in) {
        engine::logError("Cakes: TOVANELLE_CAKES names %s, which holds no readable cakes.json; the shipped cakes "
                         "are offered",
                         dir.c_str());
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CakeCatalogueRead read = readCakeCatalogue(text);
    if (!read.ok()) {
        engine::logError("Cakes: %scakes.json does not read (%s); the shipped cakes are offered", dir.c_str(),
                         read.error.c_str());
        return false;
    }
    engine::log("Cakes: %zu cakes from the description in %s", read.cakes.size(), dir.c_str());
    // `cakes` is touched only after a full success.
    cakes = std::move(read.cakes);
    return true;
}

// Written by shippedCakes() and read by cakeArtFolder(). Being a local static, it exists by the
// time the first caller needs it.
std::string& artFolder() {
    static std::string folder;
    return folder;
}

// Runs at first use, and again when setCakeCatalogue() is given an empty list, so the environment
// variable is read afresh each time. The art folder is cleared first and set only once the
// folder's description has read, which keeps it in step with the cakes returned.
std::vector<CakeSpec> shippedCakes() {
    artFolder().clear();
    if (const std::string dir = overrideFolder(); !dir.empty()) {
        std::vector<CakeSpec> cakes;
        if (readOverride(dir, cakes)) {
            artFolder() = dir;
            return cakes;
        }
    }
    // Reached without an override folder, or when its description failed to read.
    CakeCatalogueRead read = readCakeCatalogue(shippedCakeData());
    if (!read.ok())
        engine::logError("Cakes: the cake description does not read (%s); there are no cakes", read.error.c_str());
    // After a failed read this list is already empty.
    return std::move(read.cakes);
}

// The first call loads the cakes; later calls return the same list, which setCakeCatalogue()
// replaces through this reference.
std::vector<CakeSpec>& catalogue() {
    static std::vector<CakeSpec> cakes = shippedCakes();
    return cakes;
}

// What an unknown cake is built with: no art, nothing offered, every point far away.
const CakeSpec& noCake() {
    // Built once and kept for the whole run, so references to it stay valid. The series, tool path
    // and drag region keep their empty defaults, so nothing is offered and no point is in the drag
    // region.
    static const CakeSpec none = [] {
        CakeSpec s{};
        // A description cannot use 0, as readCakeCatalogue() requires at least 1.
        s.kind = cakeKind(0);
        s.name = "no cake";
        s.selection.at = s.selection.nameButtonAt = kAway;
        s.creamTable.shapeAt = s.creamTable.creamAt = s.creamTable.patternAt = kAway;
        s.creamTable.toolStart = kAway;
        s.stickerTable.creamAt = s.stickerTable.patternAt = s.stickerTable.decorAt = kAway;
        s.stickerTable.tagBuiltAt = s.stickerTable.tagAt = kAway;
        s.stickerTable.dolls.at = s.stickerTable.photos.at = kAway;
        s.stickerTable.tagButtonX = 522.31f;
        s.cakeReady = {608.5f, 0.6f};
        return s;
    }();
    return none;
}

} // namespace

const std::vector<CakeSpec>& cakeCatalogue() { return catalogue(); }

const std::string& cakeArtFolder() {
    // Makes sure the cakes are loaded, because loading them is what sets the folder; asked before
    // that, it would be empty.
    catalogue();
    return artFolder();
}

std::vector<int> cakeNumbers() {
    std::vector<int> numbers;
    for (const CakeSpec& cake : catalogue()) numbers.push_back(cakeNumber(cake.kind));
    return numbers;
}

// The check comes before any change, so a refused list leaves everything as it was. A list that is
// given leaves the art folder alone; only reloading the shipped cakes sets it again.
bool setCakeCatalogue(std::vector<CakeSpec> cakes) {
    if (const int twice = duplicateNumber(cakes)) {
        engine::logError("Cakes: two cakes have the number %d; the catalogue is left as it was", twice);
        return false;
    }
    // The old specs are destroyed here, so references obtained earlier from cakeSpec() or
    // chosenCake() must not be used afterwards.
    catalogue() = cakes.empty() ? shippedCakes() : std::move(cakes);
    return true;
}

// Logs nothing, unlike cakeSpec(), so it suits a question whose answer may be no.
bool isKnownCake(CakeKind kind) {
    for (const CakeSpec& spec : catalogue())
        if (spec.kind == kind) return true;
    return false;
}

// The reference points into the catalogue and holds until the catalogue is replaced.
const CakeSpec& cakeSpec(CakeKind kind) {
    for (const CakeSpec& spec : catalogue())
        if (spec.kind == kind) return spec;
    engine::logError("Cakes: there is no cake %d; it is made without its art", cakeNumber(kind));
    return noCake();
}

// Looked up anew at each call, so it follows a change of the chosen cake; a reference kept from
// before still shows the earlier one.
const CakeSpec& chosenCake() { return cakeSpec(gameState().cake); }
