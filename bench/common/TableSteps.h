// The decorating tables' picture steps and the cake-ready layer, reached directly by the benchmarks
// that time them (the player reaches them through the next buttons). Only benchmarks include this.
#pragma once

#include "workshop/CreamTable.h"
#include "workshop/StickerTable.h"

struct CreamTableSteps {
    static void placeDecorative(CreamTable& table, int item) { table.applyItem(CreamTable::Button::Decor, item); }
    static void renderDecorPicture(CreamTable& table) { table.renderDecorPicture(); }
};

struct StickerTableSteps {
    static void putTag(StickerTable& table, int item) { table.applyItem(StickerTable::Button::Tag, item); }
    static void renderCakePicture(StickerTable& table) { table.renderCakePicture(); }
    static void showCakeReady(StickerTable& table) { table.showCakeReady(0.f); }
};
