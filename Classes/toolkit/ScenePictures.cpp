#include "toolkit/ScenePictures.h"

#include "engine/Engine.h"
#include "shell/GameState.h"
#include "cakes/Cakes.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// How many items the numbered series of a cake offer: ten creams and ten of each sticker strip, the
// patterns as many as the cake says.
constexpr int kCreams = 10;
constexpr int kStickerItems = 10;

// The manifest's scene of each list.
const char* sceneKey(ScenePictures scene) {
    switch (scene) {
    case ScenePictures::Splash: return "splash";
    case ScenePictures::MainMenu: return "main_menu";
    case ScenePictures::CakeSelection: return "cake_selection";
    case ScenePictures::Kitchen: return "batter_kitchen";
    case ScenePictures::Oven: return "oven";
    case ScenePictures::Decorating: return "cream_and_decoratives";
    case ScenePictures::StickerTable: return "sticker_table";
    case ScenePictures::CakeReady: return "cake_ready";
    }
    return "";
}

// The scenes of the compiled-in manifest; one that does not read is one error line and no lists.
const json& scenes() {
    static const json parsed = [] {
        json doc = json::parse(shippedSceneManifest(), nullptr, false);
        if (doc.is_discarded() || !doc.contains("scenes") || !doc["scenes"].is_object()) {
            engine::logError("ScenePictures: the scenes' file lists do not read; no pictures are prepared");
            return json::object();
        }
        return doc["scenes"];
    }();
    return parsed;
}

// A cake's file or series, by the field's name in the manifest ("mould.baked", "creamTable.cream").
struct CakeField {
    std::string name;    // a single file (empty: none)
    NumberedFile series; // or a series
    int count = 0;
};

CakeField cakeField(const CakeSpec& cake, const std::string& field) {
    const CakeSpec::CreamTableSpec& table = cake.creamTable;
    const CakeSpec::StickerTableSpec& sticker = cake.stickerTable;
    if (field == "selection.image") return {cake.selection.image, {}, 0};
    if (field == "selection.nameButton") return {cake.selection.nameButton, {}, 0};
    if (field == "selection.voice") return {cake.selection.voice, {}, 0};
    if (field == "mould.mould") return {cake.mould.mould, {}, 0};
    if (field == "mould.paste") return {cake.mould.paste, {}, 0};
    if (field == "mould.front") return {cake.mould.front, {}, 0};
    if (field == "mould.baked") return {cake.mould.baked, {}, 0};
    if (field == "mould.flame") return {cake.mould.flame, {}, 0};
    if (field == "creamTable.shape") return {table.shape, {}, 0};
    if (field == "creamTable.patternButton") return {table.patternButton, {}, 0};
    if (field == "creamTable.outline") return {table.outline, {}, 0};
    if (field == "creamTable.cream") return {{}, table.cream, kCreams};
    if (field == "creamTable.pattern") return {{}, table.pattern, table.patternCount};
    if (field == "creamTable.patternThumb") return {{}, table.patternThumb, table.patternCount};
    if (field == "creamTable.patternThumbCream") return {{}, table.patternThumbCream, kCreams};
    if (field == "stickerTable.dolls.picture") return {{}, sticker.dolls.picture, kStickerItems};
    if (field == "stickerTable.dolls.thumb") return {{}, sticker.dolls.thumb, kStickerItems};
    if (field == "stickerTable.photos.picture") return {{}, sticker.photos.picture, kStickerItems};
    if (field == "stickerTable.photos.thumb") return {{}, sticker.photos.thumb, kStickerItems};
    engine::logError("ScenePictures: the lists name the cake field \"%s\", which no cake has", field.c_str());
    return {};
}

// The item of `kind` the player chose last ("cream", "pattern", "sticker", "doll", "photo").
int chosenItem(const std::string& kind) {
    const GameState& state = gameState();
    if (kind == "cream") return state.cream;
    if (kind == "pattern") return state.pattern;
    if (kind == "sticker") return state.sticker;
    if (kind == "doll") return state.doll;
    if (kind == "photo") return state.photo;
    engine::logError("ScenePictures: the lists choose by \"%s\", which is no item", kind.c_str());
    return 0;
}

// A cake's files of `field`: all of them, or the chosen item's (`item` non-empty).
void addCakeField(std::vector<std::string>& list, const CakeSpec& cake, const std::string& field,
                  const std::string& item) {
    const CakeField f = cakeField(cake, field);
    if (!f.name.empty()) list.push_back(f.name);
    if (f.series.empty()) return;
    if (!item.empty()) {
        list.push_back(f.series(chosenItem(item)));
        return;
    }
    for (int n = 1; n <= f.count; ++n) list.push_back(f.series(n));
}

// Item n of a pattern with one %d (the manifest's patterns are the game's own, never outside text).
std::string patternItem(const std::string& pattern, int n) { return NumberedFile(pattern.c_str())(n); }

// The names of the scene's pattern `name` over its ranges (patterns with one %d).
void addPattern(std::vector<std::string>& list, const json& body, const std::string& name, const std::string& item) {
    for (const json& p : body.value("patterns", json::array())) {
        if (p.value("name", "") != name) continue;
        std::vector<std::string> names;
        for (const json& range : p.value("ranges", json::array()))
            if (range.is_array() && range.size() == 2 && range[0].is_number_integer() && range[1].is_number_integer())
                for (int n = range[0].get<int>(); n <= range[1].get<int>(); ++n) names.push_back(patternItem(name, n));
        if (item.empty()) {
            list.insert(list.end(), names.begin(), names.end());
        } else {
            const std::string chosen = patternItem(name, chosenItem(item));
            for (const std::string& n : names)
                if (n == chosen) list.push_back(n);
        }
        return;
    }
    engine::logError("ScenePictures: the lists name the pattern \"%s\", which the scene does not have", name.c_str());
}

// The chosen cake, or null for a cake the catalogue does not have (its scenes say so once, and show
// none of its art).
const CakeSpec* knownCake() { return isKnownCake(gameState().cake) ? &cakeSpec(gameState().cake) : nullptr; }

std::string text(const json& item, const char* key) {
    const auto it = item.find(key);
    return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// What the game prepares of a scene's images, in their order, for the state as it stands.
void addScene(std::vector<std::string>& list, const std::string& key, const std::string& leaveOut, int depth = 0) {
    const auto found = scenes().find(key);
    if (found == scenes().end() || depth > 2) {
        engine::logError("ScenePictures: there is no list of the scene \"%s\"", key.c_str());
        return;
    }
    const json& body = *found;
    for (const json& item : body.value("images", json::array())) {
        if (item.is_string()) {
            if (item.get<std::string>() != leaveOut) list.push_back(item.get<std::string>());
        } else if (!item.is_object() || item.contains("later")) {
            continue; // shown only as play goes on
        } else if (item.contains("one_of")) {
            const json& pair = item["one_of"];
            const bool on = text(item, "by") == "music" ? gameState().musicOn : gameState().effectsOn;
            if (pair.is_array() && pair.size() == 2 && pair[on ? 0 : 1].is_string())
                list.push_back(pair[on ? 0 : 1].get<std::string>());
        } else if (item.contains("scene")) {
            addScene(list, text(item, "scene"), text(item, "leave_out"), depth + 1);
        } else if (item.contains("pattern")) {
            addPattern(list, body, text(item, "pattern"), text(item, "item"));
        } else if (item.contains("each_cake")) {
            for (const CakeSpec& cake : cakeCatalogue()) addCakeField(list, cake, text(item, "each_cake"), {});
        } else if (item.contains("cake")) {
            if (const CakeSpec* cake = knownCake()) addCakeField(list, *cake, text(item, "cake"), text(item, "item"));
        }
    }
}

} // namespace

std::vector<std::string> picturesOfScene(ScenePictures scene) {
    std::vector<std::string> list;
    addScene(list, sceneKey(scene), {});
    return list;
}

// The list is fixed when this is called, so call it after the choices the next scene depends on
// have been stored in the game state.
void prepareScene(ScenePictures scene) { engine::TextureCache::getInstance().prepareImages(picturesOfScene(scene)); }
