#include "toolkit/ScenePictures.h"

#include "engine/Engine.h"
#include "shell/GameState.h"
#include "cakes/Cakes.h"

namespace {

void add(std::vector<std::string>& list, std::initializer_list<const char*> files) {
    for (const char* f : files) list.emplace_back(f);
}

// A name the scene asks for; an empty one (art the cake does not have) asks for nothing.
void addName(std::vector<std::string>& list, std::string file) {
    if (!file.empty()) list.push_back(std::move(file));
}

// Items 1 to count of a numbered series.
void addSeries(std::vector<std::string>& list, const NumberedFile& series, int count) {
    if (series.empty()) return;
    for (int n = 1; n <= count; ++n) list.push_back(series(n));
}

// The workshop toolbar: its buttons in both states.
void addToolbar(std::vector<std::string>& list, bool homeButton) {
    add(list, {"btn_settings.png", "btn_share.png", "btn_save.png", "btn_preview.png", "btn_music_on.png",
               "btn_music_off.png", "btn_sound_on.png", "btn_sound_off.png"});
    list.emplace_back(homeButton ? "btn_home.png" : "btn_map.png");
}

// The chosen cake, or null for a cake the catalogue does not have (its scenes say so once, and show
// none of its art).
const CakeSpec* knownCake() { return isKnownCake(gameState().cake) ? &cakeSpec(gameState().cake) : nullptr; }

// The mould of the chosen cake, as the kitchen and the oven show it.
void addMould(std::vector<std::string>& list) {
    const CakeSpec* cake = knownCake();
    if (!cake) return;
    const CakeSpec::MouldArt& mould = cake->mould;
    addName(list, mould.mould);
    addName(list, mould.paste);
    addName(list, mould.front);
}

// The cake as the decorating tables draw it: its cream and pattern.
void addCake(std::vector<std::string>& list) {
    const CakeSpec* cake = knownCake();
    if (!cake) return;
    const CakeSpec::CreamTableSpec& table = cake->creamTable;
    if (!table.cream.empty()) list.push_back(table.cream(gameState().cream));
    if (!table.pattern.empty()) list.push_back(table.pattern(gameState().pattern));
}

// The sticker table's own pictures (the cake-ready layer lies over them): the items the cake offers.
void addStickerTable(std::vector<std::string>& list) {
    addToolbar(list, false);
    add(list, {"BottomPanelCakeDecor.png", "btn_birthday_tag.png", "btn_close.png", "btn_doll.png", "btn_next.png",
               "btn_photo_capture1.png", "btn_rotate_left.png", "btn_rotate_right.png", "cd_bg.png", "cd_table_1.png",
               "hand.png"});
    addCake(list);
    const NumberedFile tag("birthday_tag_%d.png");
    list.push_back(tag(gameState().sticker));
    const NumberedFile tagThumb("thumb_birthday_tag_%d.png");
    const int thumbs = 10;
    const CakeSpec* cake = knownCake();
    if (!cake) {
        addSeries(list, tagThumb, thumbs);
        return;
    }
    const CakeSpec::StickerTableSpec& table = cake->stickerTable;
    if (table.dolls.offered()) list.push_back(table.dolls.picture(gameState().doll));
    if (table.photos.offered()) list.push_back(table.photos.picture(gameState().photo));
    for (int n = 1; n <= thumbs; ++n) {
        list.push_back(tagThumb(n));
        if (table.dolls.offered()) addName(list, table.dolls.thumb(n));
        if (table.photos.offered()) addName(list, table.photos.thumb(n));
    }
}

} // namespace
std::vector<std::string> picturesOfScene(ScenePictures scene) {
    std::vector<std::string> list;
    switch (scene) {
    case ScenePictures::Splash: list.emplace_back("splash_screen_android.png"); break;
    case ScenePictures::MainMenu:
        add(list, {"bg_title_screen.png", "title.png", "btn_play.png", "btn_more.png", "btn_settings.png",
                   "btn_rate.png", "particle_spark.png"});
        list.emplace_back(gameState().musicOn ? "btn_music_on.png" : "btn_music_off.png");
        list.emplace_back(gameState().effectsOn ? "btn_sound_on.png" : "btn_sound_off.png");
        break;
    case ScenePictures::CakeSelection:
        addToolbar(list, true);
        add(list, {"cd_bg.png", "btn_next.png", "btn_back.png", "btn_more.png"});
        // every cake's page of the strip: the cakes, then their name buttons
        for (const CakeSpec& cake : cakeCatalogue()) addName(list, cake.selection.image);
        for (const CakeSpec& cake : cakeCatalogue()) addName(list, cake.selection.nameButton);
        break;
    case ScenePictures::Kitchen:
        addToolbar(list, false);
        add(list, {"cm_bg.png",
                   "btn_next.png",
                   "hand.png",
                   "particle_dust.png",
                   "cm_stove.png",
                   "cm_stove_btn.png",
                   "cm_fry_pan.png",
                   "cm_fry_pan_front.png",
                   "cm_spoon.png",
                   "cm_butter_dish.png",
                   "cm_butter_move.png",
                   "cm_butter_melt.png",
                   "cm_bowl.png",
                   "cm_bowl_front.png",
                   "cm_bowl_move.png",
                   "cm_bowl_front_move.png",
                   "cm_egg_dish.png",
                   "cm_egg_1.png",
                   "cm_egg_2.png",
                   "cm_egg_3.png",
                   "cm_egg_move.png",
                   "cm_break_egg.png",
                   "cm_egg_yolk.png",
                   "cm_egg_yolk_drop.png",
                   "cm_gram_flour.png",
                   "cm_gram_flour_move.png",
                   "cm_gram_flour_mix.png",
                   "cm_blender.png",
                   "cm_blender_move.png",
                   "cm_cake_paste.png",
                   "cm_cake_paste_1.png",
                   "cm_cake_paste_move.png"});
        addMould(list);
        break;
    case ScenePictures::Oven:
        addToolbar(list, false);
        add(list, {"cm_bg.png", "btn_next.png", "hand.png", "cm_owen.png", "cm_owen_tray.png", "cm_oven_open.png",
                   "cm_oven_closed.png", "cm_oven_btn.png", "cm_oven_bar.png"});
        addMould(list);
        if (const CakeSpec* cake = knownCake()) addName(list, cake->mould.baked);
        break;
    case ScenePictures::Decorating: {
        addToolbar(list, false);
        add(list, {"cd_bg.png", "cd_table_1.png", "BottomPanelCakeDecor.png", "btn_next.png", "btn_close.png",
                   "btn_cream.png", "btn_decoratives.png", "game_hint_decorative.png", "hand.png"});
        if (const CakeSpec* cake = knownCake()) {
            addName(list, cake->creamTable.shape);
            addName(list, cake->creamTable.patternButton);
        }
        addCake(list);
        addSeries(list, NumberedFile("thumb_cream_%d.png"), 10);
        if (const CakeSpec* cake = knownCake()) {
            addSeries(list, cake->creamTable.patternThumb, cake->creamTable.patternCount);
            // the cake under the pattern thumbnails, in the current cream
            if (!cake->creamTable.patternThumbCream.empty())
                list.push_back(cake->creamTable.patternThumbCream(gameState().cream));
        }
        addSeries(list, NumberedFile("thumb_cake_decorative_%d.png"), 35);
        break;
    }
    case ScenePictures::StickerTable: addStickerTable(list); break;
    case ScenePictures::CakeReady:
        // Over the live sticker table, which keeps what it shows; the layer's own come first.
        add(list, {"overlay.png", "bg_ready_to_serve.png", "btn_home.png", "confeti.png"});
        addStickerTable(list);
        break;
    }
    return list;
}

void prepareScene(ScenePictures scene) { engine::TextureCache::getInstance().prepareImages(picturesOfScene(scene)); }
