#include "toolkit/ScenePictures.h"

#include "engine/Engine.h"
#include "shell/GameState.h"

namespace {

// The pattern's "%d"s replaced by the numbers, in order: ("s_%d_c_%d.png", 2, 5) -> "s_2_c_5.png".
std::string name(const char* pattern, int first, int second = 0) {
    std::string out;
    int used = 0;
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] == 'd') {
            out += std::to_string(used++ == 0 ? first : second);
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void add(std::vector<std::string>& list, std::initializer_list<const char*> files) {
    for (const char* f : files) list.emplace_back(f);
}

// The workshop toolbar: its buttons in both states.
void addToolbar(std::vector<std::string>& list, bool homeButton) {
    add(list, {"btn_settings.png", "btn_share.png", "btn_save.png", "btn_preview.png", "btn_music_on.png",
               "btn_music_off.png", "btn_sound_on.png", "btn_sound_off.png"});
    list.emplace_back(homeButton ? "btn_home.png" : "btn_map.png");
}

// The mould of the chosen cake, as the kitchen and the oven show it.
void addMould(std::vector<std::string>& list) {
    switch (selectedCake) {
    case 2: add(list, {"cm_mould_chocobrownie-.png", "cm_mould_chocobrownie_paste.png", "cm_mould_chocobrownie_front.png"}); break;
    case 3: add(list, {"cm_mould_photo.png", "cm_mould_photo_paste.png", "cm_mould_photo_front.png"}); break;
    default: add(list, {"cm_mould_princess.png", "cm_mould_princess_mould_paste.png", "cm_mould_princess_front.png"}); break;
    }
}

// The cake as the decorating tables draw it: its cream and pattern.
void addCake(std::vector<std::string>& list) {
    list.push_back(name("s_%d_c_%d.png", selectedCake, WhichCream));
    list.push_back(name("s_%d_p_%d.png", selectedCake, WhichPattern));
}

// The sticker table's own pictures (the cake-ready layer lies over them).
void addStickerTable(std::vector<std::string>& list) {
    addToolbar(list, false);
    add(list, {"BottomPanelCakeDecor.png", "btn_birthday_tag.png", "btn_close.png", "btn_doll.png", "btn_next.png",
               "btn_photo_capture1.png", "btn_rotate_left.png", "btn_rotate_right.png", "cd_bg.png", "cd_table_1.png"});
    addCake(list);
    list.push_back(name("birthday_tag_%d.png", WhichSticker));
    list.push_back(name("s_1_d_%d.png", WhichDoll));
    list.push_back(name("s_3_d_%d.png", WhichPhoto));
    for (int n = 1; n <= 10; ++n) {
        list.push_back(name("thumb_birthday_tag_%d.png", n));
        list.push_back(name("thumb_s_1_d_%d.png", n));
        list.push_back(name("thumb_s_3_d_%d.png", n));
    }
}

} // namespace

std::vector<std::string> picturesOfScene(ScenePictures scene) {
    std::vector<std::string> list;
    switch (scene) {
    case ScenePictures::Splash: list.emplace_back("splash_screen_android.png"); break;
    case ScenePictures::MainMenu:
        add(list, {"bg_title_screen.png", "title.png", "btn_play.png", "btn_more.png", "btn_settings.png", "btn_rate.png",
                   "particle_spark.png"});
        list.emplace_back(IsBgMusic ? "btn_music_on.png" : "btn_music_off.png");
        list.emplace_back(isEffectOn ? "btn_sound_on.png" : "btn_sound_off.png");
        break;
    case ScenePictures::CakeSelection:
        addToolbar(list, true);
        add(list, {"cd_bg.png", "btn_next.png", "btn_back.png", "btn_more.png", "princess_birthday_cake.png",
                   "choco_brownie_birthday_cake.png", "photo_birthday_cake.png", "btn_princess_bitrhday_cake.png",
                   "btn_choco_brownie_birthday_cake.png", "btn_photo_birthday_cake.png"});
        break;
    case ScenePictures::Kitchen:
        addToolbar(list, false);
        add(list, {"cm_bg.png", "btn_next.png", "hand.png", "particle_dust.png", "cm_stove.png", "cm_stove_btn.png",
                   "cm_fry_pan.png", "cm_fry_pan_front.png", "cm_spoon.png", "cm_butter_dish.png", "cm_butter_move.png",
                   "cm_butter_melt.png", "cm_bowl.png", "cm_bowl_front.png", "cm_bowl_move.png", "cm_bowl_front_move.png",
                   "cm_egg_dish.png", "cm_egg_1.png", "cm_egg_2.png", "cm_egg_3.png", "cm_egg_move.png", "cm_break_egg.png",
                   "cm_egg_yolk.png", "cm_egg_yolk_drop.png", "cm_gram_flour.png", "cm_gram_flour_move.png",
                   "cm_gram_flour_mix.png", "cm_blender.png", "cm_blender_move.png", "cm_cake_paste.png",
                   "cm_cake_paste_1.png", "cm_cake_paste_move.png"});
        addMould(list);
        break;
    case ScenePictures::Oven:
        addToolbar(list, false);
        add(list, {"cm_bg.png", "btn_next.png", "hand.png", "cm_owen.png", "cm_owen_tray.png", "cm_oven_open.png",
                   "cm_oven_closed.png", "cm_oven_btn.png", "cm_oven_bar.png"});
        addMould(list);
        list.emplace_back(selectedCake == 2   ? "cm_baked_chocobrownie.png"
                          : selectedCake == 3 ? "cm_baked_photo.png"
                                              : "cm_baked_princess.png");
        break;
    case ScenePictures::Decorating: {
        addToolbar(list, false);
        add(list, {"cd_bg.png", "cd_table_1.png", "BottomPanelCakeDecor.png", "btn_next.png", "btn_close.png",
                   "btn_cream.png", "btn_decoratives.png", "game_hint_decorative.png"});
        list.push_back(name("shape_%d.png", selectedCake));
        list.push_back(name("btn_shape_%d_pattern.png", selectedCake));
        addCake(list);
        for (int n = 1; n <= 10; ++n) list.push_back(name("thumb_cream_%d.png", n));
        const int patterns = selectedCake == 1 ? 7 : 10;
        for (int n = 1; n <= patterns; ++n) list.push_back(name("thumb_s_%d_p_%d.png", selectedCake, n));
        for (int n = 1; n <= 35; ++n) list.push_back(name("thumb_cake_decorative_%d.png", n));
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
