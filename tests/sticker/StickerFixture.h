// A sticker table started the way the cream table leaves for it: the game booted headless, a cake
// chosen, the decoratives picture in the writable directory, and the scene run. Helpers press the
// sticker menu's buttons and the strip's thumbnails with real taps, and drag the birthday tag.
#pragma once

#include "GameHarness.h"
#include "Pictures.h"

#include "workshop/StickerTable.h"
#include "workshop/CakeReady.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>
#include <string>

namespace sticker_test {


struct StickerTable : ::testing::Test {
    std::unique_ptr<game_test::GameHarness> game;
    ::StickerTable* table = nullptr;
    double slideIn = 0.6; // how long start() lets the sticker menu slide in

    void TearDown() override;
    // Boots, chooses `cake`, writes the decoratives picture (unless told not to) and runs the table until
    // its sticker menu has slid in.
    // `state` sets shared game state after the boot has reset it.
    void start(int cake, bool gl = false, bool withDecor = true, const std::function<void()>& state = {});

    harness::Harness& h() { return game->h(); }
    // Taps a sticker-menu button where it stands now.
    void press(const engine::MenuItem* button);
    // Opens a category (photo, doll or tag button) and waits until the strip has slid to its first items.
    void open(const engine::MenuItem* category);
    // Taps a thumbnail where it stands now in the strip.
    void tapThumb(const engine::Node* thumb);
    // Chooses item `n` of the open category and waits until it is applied and taps apply again.
    void choose(const std::vector<const engine::ui::Button*>& thumbs, int n);
    // Closes the panel and waits until it has moved.
    void close();
    size_t effects(const std::string& file) { return game->audio().effectsPlayed(file).size(); }
    // Finishes the table: next pressed, the picture written, the cake-ready layer laid over.
    const CakeReady* finish();
};

} // namespace sticker_test
