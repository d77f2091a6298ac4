// The game's three cakes, and the catalogue the scenes ask.
#include "workshop/Cakes.h"

#include "engine/base/Log.h"
#include "shell/GameState.h"

#include <cstring>

using engine::Vec2;

// Splits the pattern at its first "%d": "s_1_c_%d.png" becomes "s_1_c_" and ".png". The search is
// literal, so a form such as "%02d" is not seen as a hole. A null pattern leaves both halves
// empty.
NumberedFile::NumberedFile(const char* pattern) {
    if (!pattern) return;
    const char* hole = std::strstr(pattern, "%d");
    if (!hole) {
        // With no hole the whole text goes in front, so the number lands at its end.
        _before = pattern;
        return;
    }
    _before.assign(pattern, hole);
    _after = hole + 2;
}

std::string NumberedFile::operator()(int n) const {
    // An empty pattern gives an empty name whatever the number, so an item without art does not
    // turn into a file called "3".
    if (empty()) return {};
    return _before + std::to_string(n) + _after;
}

// The left, right and bottom edges lie outside the band; the top edge belongs to it only when
// topIncluded is set. This lets two stacked bands share an edge without both claiming it.
bool DragBand::contains(const Vec2& p) const {
    return p.x > left && p.x < right && p.y > bottom && (topIncluded ? p.y <= top : p.y < top);
}

// The region is the union of its bands, and a cake without bands has no point inside.
bool CakeSpec::CreamTableSpec::isInDragRegion(const Vec2& p) const {
    for (const DragBand& band : dragRegion)
        if (band.contains(p)) return true;
    return false;
}

namespace {

// Where an item the cake does not offer waits (layer points).
const Vec2 kAway(50000.f, -48976.f);
const Vec2 kFarAway(50000.f, -498976.f);

// Makes a fresh list on each call, so setCakeCatalogue can go back to it after the catalogue was
// replaced. The order of the list is the page order of the cake selection.
std::vector<CakeSpec> shippedCakes() {
    CakeSpec princess;
    princess.kind = CakeKind::Princess;
    princess.name = "princess cake";
    // Cakes and name buttons sit one page of 768 apart: the cakes' x runs 386, 1154, 1922, so a
    // new cake needs its place in the list and its x to agree. The closing number is how long the
    // voice lasts, and the kitchen waits for it.
    princess.selection = {"princess_birthday_cake.png",     {386.f, 683.5f},
                          "btn_princess_bitrhday_cake.png", {386.5f, 145.f},
                          "Princess Birthday Cake.mp3",     1.93f};
    princess.mould = {"cm_mould_princess.png",
                      "cm_mould_princess_mould_paste.png",
                      "cm_mould_princess_front.png",
                      {1152.5f, 609.f},
                      {261.5f, 122.f},
                      "cm_baked_princess.png",
                      {261.5f, 122.f},
                      "cakeFlamePartical1.plist"};
    princess.creamTable.shape = "shape_1.png";
    // The hole takes the number: 3 gives "s_1_c_3.png".
    princess.creamTable.cream = "s_1_c_%d.png";
    princess.creamTable.pattern = "s_1_p_%d.png";
    princess.creamTable.patternThumb = "thumb_s_1_p_%d.png";
    princess.creamTable.patternThumbCream = "thumb_s_1_pattern_cream_%d.png";
    princess.creamTable.patternButton = "btn_shape_1_pattern.png";
    princess.creamTable.outline = "white_bgDummy_1.png";
    princess.creamTable.shapeAt = {385.f, 766.f};
    princess.creamTable.creamAt = {383.5f, 697.f};
    princess.creamTable.patternAt = {384.5f, 768.5f};
    princess.creamTable.patternButtonAt = {385.86f, 170.78f};
    princess.creamTable.patternCount = 7;
    // The strip width is 0.9 per pattern: 7 × 0.9 = 6.3 here, 10 × 0.9 = 9 for the other two
    // cakes. Change it together with patternCount.
    princess.creamTable.patternStripWidth = 6.3f;
    princess.creamTable.decorMinX = 295;
    princess.creamTable.decorMaxX = 475;
    princess.creamTable.decorMinY = 610;
    princess.creamTable.decorMaxY = 760;
    princess.creamTable.reveal = CreamReveal::FromTop;
    princess.creamTable.toolStart = {392.f, 903.f};
    // The points swing from side to side while y falls steadily from 897 to 610, in step with the
    // FromTop reveal. Reordering them would break that match.
    princess.creamTable.toolPath = {{{483, 897}, 0.43f}, {{355, 859}, 0.43f}, {{528, 837}, 0.43f},
                                    {{304, 786}, 0.53f}, {{576, 766}, 0.63f}, {{283, 713}, 0.73f},
                                    {{594, 664}, 0.63f}, {{275, 647}, 0.53f}, {{480, 610}, 0.43f}};
    // The tiers meet at y 679. The lower one includes its top edge and the upper one excludes its
    // bottom edge, so (380, 679) lies in exactly one band; with false in both it would lie in
    // neither.
    princess.creamTable.dragRegion = {{245.f, 537.f, 502.f, 679.f, true},   // lower tier
                                      {297.f, 472.f, 679.f, 793.f, false}}; // upper tier
    // The cream and pattern points repeat those of creamTable. Change both together, or the layers
    // would sit differently on the two tables.
    princess.stickerTable.creamAt = {383.5f, 697.f};
    princess.stickerTable.patternAt = {384.5f, 768.5f};
    princess.stickerTable.decorAt = {380.f, 510.f};
    princess.stickerTable.tagBuiltAt = {385.f, 766.f};
    princess.stickerTable.tagAt = {385.f, 766.f};
    princess.stickerTable.dolls = {"s_1_d_%d.png", "thumb_s_1_d_%d.png", {379.5f, 770.5f}};
    // Empty file patterns and a point far off the layer mark an item this cake does not offer.
    princess.stickerTable.photos = {{}, {}, kAway};
    princess.stickerTable.tagButtonX = 522.31f;
    princess.cakeReady = {648.5f, 0.45f};

    CakeSpec brownie;
    brownie.kind = CakeKind::ChocoBrownie;
    brownie.name = "choco brownie cake";
    brownie.selection = {"choco_brownie_birthday_cake.png",     {1154.f, 577.f},
                         "btn_choco_brownie_birthday_cake.png", {1154.5f, 145.f},
                         "ChocoBrownie Birthday Cake.mp3",      2.37f};
    brownie.mould = {"cm_mould_chocobrownie-.png",
                     "cm_mould_chocobrownie_paste.png",
                     "cm_mould_chocobrownie_front.png",
                     {1155.f, 579.f},
                     {264.f, 93.f},
                     "cm_baked_chocobrownie.png",
                     {261.5f, 93.f},
                     "cakeFlamePartical2.plist"};
    brownie.creamTable.shape = "shape_2.png";
    brownie.creamTable.cream = "s_2_c_%d.png";
    brownie.creamTable.pattern = "s_2_p_%d.png";
    brownie.creamTable.patternThumb = "thumb_s_2_p_%d.png";
    brownie.creamTable.patternThumbCream = "thumb_s_2_pattern_cream_%d.png";
    brownie.creamTable.patternButton = "btn_shape_2_pattern.png";
    brownie.creamTable.outline = "white_bgDummy_2.png";
    brownie.creamTable.shapeAt = {384.5f, 623.f};
    brownie.creamTable.creamAt = {384.5f, 626.f};
    brownie.creamTable.patternAt = {384.f, 623.5f};
    brownie.creamTable.patternButtonAt = {385.86f, 143.63f};
    brownie.creamTable.patternCount = 10;
    brownie.creamTable.patternStripWidth = 9.f;
    brownie.creamTable.decorMinX = 250;
    brownie.creamTable.decorMaxX = 510;
    brownie.creamTable.decorMinY = 580;
    brownie.creamTable.decorMaxY = 670;
    brownie.creamTable.reveal = CreamReveal::FromLeft;
    brownie.creamTable.toolStart = {268.f, 631.f};
    // Here x grows from 269 to 616 while y zigzags, to go with the FromLeft reveal; the photo
    // cake's path is laid out the same way.
    brownie.creamTable.toolPath = {{{269, 730}, 0.43f}, {{301, 630}, 0.43f}, {{332, 758}, 0.43f}, {{375, 615}, 0.43f},
                                   {{423, 769}, 0.53f}, {{470, 619}, 0.63f}, {{508, 760}, 0.63f}, {{561, 632}, 0.63f},
                                   {{591, 739}, 0.53f}, {{616, 660}, 0.43f}};
    // A single band with all four edges open: y 682 is already outside.
    brownie.creamTable.dragRegion = {{218.f, 556.f, 496.f, 682.f, false}};
    brownie.stickerTable.creamAt = {384.5f, 626.f};
    brownie.stickerTable.patternAt = {384.f, 623.5f};
    brownie.stickerTable.decorAt = {386.5f, 515.f};
    brownie.stickerTable.tagBuiltAt = {384.5f, 623.f};
    // Unlike the princess cake's, this tag does not stay where it is built: it is built at the
    // shape's point, y 623, and its other point is y 740. The photo cake differs in the same way,
    // 606 and 705.
    brownie.stickerTable.tagAt = {383.f, 740.f};
    brownie.stickerTable.dolls = {{}, {}, kAway};
    brownie.stickerTable.photos = {{}, {}, kAway};
    brownie.stickerTable.tagButtonX = 395.31f;
    brownie.cakeReady = {608.5f, 0.6f};

    CakeSpec photo;
    photo.kind = CakeKind::Photo;
    photo.name = "photo cake";
    photo.selection = {"photo_birthday_cake.png", {1922.f, 552.5f},          "btn_photo_birthday_cake.png",
                       {1922.5f, 145.f},          "Photo Birthday Cake.mp3", 1.84f};
    photo.mould = {"cm_mould_photo.png",
                   "cm_mould_photo_paste.png",
                   "cm_mould_photo_front.png",
                   {1156.f, 571.5f},
                   {265.f, 84.5f},
                   "cm_baked_photo.png",
                   {261.5f, 84.5f},
                   "cakeFlamePartical3.plist"};
    photo.creamTable.shape = "shape_3.png";
    photo.creamTable.cream = "s_3_c_%d.png";
    photo.creamTable.pattern = "s_3_p_%d.png";
    photo.creamTable.patternThumb = "thumb_s_3_p_%d.png";
    photo.creamTable.patternThumbCream = "thumb_s_3_pattern_cream_%d.png";
    photo.creamTable.patternButton = "btn_shape_3_pattern.png";
    photo.creamTable.outline = "white_bgDummy_3.png";
    photo.creamTable.shapeAt = {382.f, 606.f};
    photo.creamTable.creamAt = {383.f, 613.5f};
    photo.creamTable.patternAt = {382.f, 605.f};
    photo.creamTable.patternButtonAt = {385.86f, 136.54f};
    photo.creamTable.patternCount = 10;
    photo.creamTable.patternStripWidth = 9.f;
    photo.creamTable.decorMinX = 250;
    photo.creamTable.decorMaxX = 520;
    photo.creamTable.decorMinY = 580;
    photo.creamTable.decorMaxY = 660;
    photo.creamTable.reveal = CreamReveal::FromLeft;
    photo.creamTable.toolStart = {239.f, 621.f};
    photo.creamTable.toolPath = {{{269, 725}, 0.43f}, {{301, 620}, 0.43f}, {{332, 725}, 0.43f}, {{375, 620}, 0.43f},
                                 {{423, 725}, 0.53f}, {{470, 620}, 0.63f}, {{508, 725}, 0.63f}, {{561, 620}, 0.53f},
                                 {{591, 725}, 0.43f}, {{630, 620}, 0.43f}};
    photo.creamTable.dragRegion = {{206.f, 559.f, 504.f, 634.f, false}};
    photo.stickerTable.creamAt = {383.f, 613.5f};
    photo.stickerTable.patternAt = {382.f, 605.f};
    photo.stickerTable.decorAt = {385.f, 509.f};
    photo.stickerTable.tagBuiltAt = {382.f, 606.f};
    photo.stickerTable.tagAt = {383.f, 705.f};
    photo.stickerTable.dolls = {{}, {}, kFarAway};
    // The only cake with photos. Their file names follow the same "_d_" scheme as the princess
    // cake's dolls, with 3 as the cake number.
    photo.stickerTable.photos = {"s_3_d_%d.png", "thumb_s_3_d_%d.png", {382.f, 605.f}};
    photo.stickerTable.tagButtonX = 522.31f;
    photo.cakeReady = {608.5f, 0.6f};

    return {princess, brownie, photo};
}

std::vector<CakeSpec>& catalogue() {
    // Built on first use and kept for the run. The reference is not const, so setCakeCatalogue can
    // replace the contents in place.
    static std::vector<CakeSpec> cakes = shippedCakes();
    return cakes;
}

// What an unknown cake is built with: no art, nothing offered, every point far away.
const CakeSpec& noCake() {
    // Static, so the reference cakeSpec returns stays valid for the whole run.
    static const CakeSpec none = [] {
        CakeSpec s{};
        // The shipped cakes are numbered from 1, so 0 is none of them.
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

// Gives the live list, not a copy. References to its cakes must not be kept across
// setCakeCatalogue, which replaces the elements.
const std::vector<CakeSpec>& cakeCatalogue() { return catalogue(); }

// An empty list brings the shipped cakes back, so the catalogue does not end up empty.
void setCakeCatalogue(std::vector<CakeSpec> cakes) { catalogue() = cakes.empty() ? shippedCakes() : std::move(cakes); }

// Lets a caller test a number first, without the error cakeSpec logs for an unknown one.
bool isKnownCake(CakeKind kind) {
    for (const CakeSpec& spec : catalogue())
        if (spec.kind == kind) return true;
    return false;
}

// The first match wins if two entries share a kind. An unknown kind, say 7, is logged and answered
// with noCake(), so callers get a usable reference and need no null check.
const CakeSpec& cakeSpec(CakeKind kind) {
    for (const CakeSpec& spec : catalogue())
        if (spec.kind == kind) return spec;
    engine::logError("Cakes: there is no cake %d; it is made without its art", cakeNumber(kind));
    return noCake();
}

// Looks the cake up anew on each call, so a choice made in the cake selection counts at once. If
// the catalogue no longer holds the chosen kind, this too falls back to noCake().
const CakeSpec& chosenCake() { return cakeSpec(gameState().cake); }
