// The cake catalogue: every cake the game offers, and everything that differs from one cake to the
// next (its name and voice, its mould, the points of each table, what the sticker table offers, where
// a decorative may be dragged, how the cream is revealed, the file names of its art). The cakes are
// described once, as data, in assets/cakes.json: the build compiles that file's text in, and the
// catalogue reads it at first use. The scenes ask cakeSpec() for the chosen cake and never test a
// cake's number; a new cake is a new entry in the data file (and its art), nothing else.
//
// Positions say their units: "layer point" (used unchanged) or "design units" (through designX /
// designY), as the scenes use them.
//
// Depends on the engine's base types and the shared state (the chosen cake) only.
#pragma once

#include "engine/base/Types.h"
#include "shell/GameState.h"

#include <string>
#include <vector>

constexpr int cakeNumber(CakeKind kind) { return static_cast<int>(kind); }
constexpr CakeKind cakeKind(int number) { return static_cast<CakeKind>(number); }

// The file name of item n (1-based) of a numbered series, from a pattern with one "%d"
// ("s_1_c_%d.png"). An empty pattern names nothing: the series is not offered.
class NumberedFile {
public:
    NumberedFile() = default;
    NumberedFile(const char* pattern); // NOLINT: a pattern reads as a file name in the tables
    std::string operator()(int n) const;
    bool empty() const { return _before.empty() && _after.empty(); }

private:
    std::string _before, _after;
};

// A step of the piping tool's way over the cake while a cream is revealed.
struct ToolMove {
    engine::Vec2 to; // layer point
    float seconds;
};

// A band of the cake where a finger drags a decorative: open edges, the top one included if said.
struct DragBand {
    float left, right, bottom, top; // layer points
    bool topIncluded = false;
    bool contains(const engine::Vec2& p) const;
};

// How the cream bar uncovers the cream.
enum class CreamReveal {
    FromTop,  // from the top edge down
    FromLeft, // from the left edge across
};

// What the sticker table offers beside the birthday tags (dolls, photos): the pictures on the cake and
// their thumbnails. Not offered: empty patterns, and the picture waits far outside the screen.
struct StickerOffer {
    NumberedFile picture;
    NumberedFile thumb;
    engine::Vec2 at; // layer point where the picture stands
    bool offered() const { return !picture.empty(); }
};

struct CakeSpec {
    CakeKind kind;
    std::string name; // as the log names it

    // The cake selection: the cake on its page of the strip and its name button (layer points), and
    // its spoken name.
    struct SelectionPage {
        std::string image;
        engine::Vec2 at;
        std::string nameButton;
        engine::Vec2 nameButtonAt;
        std::string voice;
        float voiceSeconds;
    } selection;

    // The mould, in the batter kitchen and on the oven's tray, and the baked cake.
    struct MouldArt {
        std::string mould, paste, front;
        engine::Vec2 kitchenAt; // design units, on the kitchen's right half
        engine::Vec2 trayAt;    // design units, in the tray's coordinates
        std::string baked;
        engine::Vec2 bakedAt; // design units, in the tray's coordinates
        std::string flame;    // particle file of the flame over the baked cake
    } mould;

    // The cream-and-decoratives table.
    struct CreamTableSpec {
        std::string shape;              // the bare sponge
        NumberedFile cream;             // the cream of each cream thumbnail
        NumberedFile pattern;           // the piped patterns
        NumberedFile patternThumb;      // their thumbnails
        NumberedFile patternThumbCream; // the cake in cream n, under every pattern thumbnail (none: no cake)
        std::string patternButton;
        std::string outline;                            // the cake's outline: the decoratives' picture is clipped by it
        engine::Vec2 shapeAt, creamAt, patternAt;       // layer points
        engine::Vec2 patternButtonAt;                   // design units
        int patternCount;                               // pattern thumbnails offered
        float patternStripWidth;                        // the strip's width for the patterns, in strip windows
        int decorMinX, decorMaxX, decorMinY, decorMaxY; // where a new decorative may land (layer points)
        CreamReveal reveal;
        engine::Vec2 toolStart; // layer point
        std::vector<ToolMove> toolPath;
        std::vector<DragBand> dragRegion; // where a finger still drags a decorative
        bool isInDragRegion(const engine::Vec2& p) const;
    } creamTable;

    // The sticker table (layer points).
    struct StickerTableSpec {
        engine::Vec2 creamAt, patternAt, decorAt;
        engine::Vec2 tagBuiltAt; // where the (hidden) birthday tag is built
        engine::Vec2 tagAt;      // where an applied birthday tag goes
        StickerOffer dolls, photos;
        float tagButtonX; // design units
    } stickerTable;

    // The finished cake's picture on the cake-ready board.
    struct ReadyBoardSpec {
        float boardY;     // design units down from the layer's top
        float boardScale; // in design units
    } cakeReady;
};

// The selection strip: one page per cake, in the catalogue's order. A cake stands at its page times the
// page's width plus the first page's offset, its name button half a point to the right of it, on one
// line for all.
constexpr float kSelectionPageWidth = 768.f;
constexpr float kSelectionFirstPageX = 386.f;
constexpr float kSelectionNameButtonShift = 0.5f;
constexpr float kSelectionNameButtonY = 145.f;

// What reading a description gave: the cakes, or the first fault, naming the cake and the field
// ("cake 2: creamTable.patternCount is missing"). A fault reads no cake at all.
struct CakeCatalogueRead {
    std::vector<CakeSpec> cakes;
    std::string error;
    bool ok() const { return error.empty(); }
};
// Reads a description in the form of assets/cakes.json. Never throws: bad text is an error.
CakeCatalogueRead readCakeCatalogue(const std::string& json);
// The text of assets/cakes.json as the build compiled it in.
const char* shippedCakeData();

// The cakes in the order the selection shows them. A shipped description that does not read is one
// error line and no cakes (the test game.cake_catalogue fails on it first).
//
// A developer (and the fourth-cake test) may give the game a description of their own: the environment
// variable TOVANELLE_CAKES names a folder holding a cakes.json and the art of the cakes it adds. That
// description is read in place of the shipped one; one that does not read is an error line and the
// shipped cakes.
const std::vector<CakeSpec>& cakeCatalogue();
// The folder of TOVANELLE_CAKES (with its slash) when its description is in use, else empty: the game
// looks for files there too, after its own folders.
const std::string& cakeArtFolder();
// The numbers of the catalogue's cakes, in order (what the tests run over).
std::vector<int> cakeNumbers();
// Replaces the catalogue (tests: a fourth cake); an empty list puts the shipped cakes back. Two cakes
// with one number are an error: one log line naming the number, false, and the catalogue unchanged.
bool setCakeCatalogue(std::vector<CakeSpec> cakes);
// Whether the catalogue has `kind`.
bool isKnownCake(CakeKind kind);
// The spec of `kind`. An unknown cake is an error: one log line, and a spec with no art and no items
// (its scenes build and run without a cake).
const CakeSpec& cakeSpec(CakeKind kind);
// The chosen cake's spec (gameState().cake).
const CakeSpec& chosenCake();
