// The item panel of the two decorating tables: a menu of category buttons over the bottom panel art, a
// horizontal strip of thumbnails per category that slides up over the panel when a category opens (the
// category buttons slide down out of its way and the close button comes up), the chosen thumbnail
// bobbing, and the apply lock: a thumbnail press is taken at once (the click and the choice), applied
// 0.2 s later, and no other press applies until 0.5 s after the one taken.
//
// One piece of code for both tables. What differs between them is data (the categories, the strip's
// widths) and the order in which a table's own button handler calls these steps, which stays in the
// table. A table owns an `ItemPanel`, builds it after its bottom panel art, and checks its thumbnail
// taps itself before it forwards them to `press`:
//
//     ItemPanel::Config config;
//     config.layer = this;
//     config.bottomPanel = bottomPanel;
//     config.categories = {{kCreamTag, 500, 170.f, 10, [](int n) { return ...; }}, ...};
//     config.onThumbTapped = [this](engine::Ref* thumb) { onThumbPressed(thumb); };  // gates, then press
//     config.onChoose = [this](int category, int n) { ... };  // the choice, at the press
//     config.onApply = [this](int category, int n) { applyItem(category, n); };
//     if (!_panel.build(config)) return false;
//
// Depends on the engine (UI strip and buttons, actions, scheduler, audio) and the layout units.
#pragma once

#include "engine/Engine.h"

#include <functional>
#include <string>
#include <vector>

class ItemPanel {
public:
    // One strip of thumbnails.
    struct Category {
        int id;            // the table's number for the category (not 0), which its handler knows it by
        int firstThumbTag; // thumbnail n carries the tag firstThumbTag + n (its name in the tree)
        float spacing;     // design units between neighbouring thumbnails
        int count;
        std::function<std::string(int n)> thumbFile; // the picture of thumbnail n (1-based)
    };

    struct Config {
        engine::Layer* layer = nullptr;
        // The panel art the strip opens over (its place and height; missing art is an empty sprite).
        engine::Sprite* bottomPanel = nullptr;
        float extraStripHeight = 0.f; // layer points added to the strip's height
        float firstStripWidth = 8.f;  // the strip's inner width at the start, in strip windows
        std::vector<Category> categories;
        // A thumbnail was tapped: the table's own checks, which hand the press on to `press` (empty:
        // straight to `press`).
        std::function<void(engine::Ref* thumb)> onThumbTapped;
        // Thumbnail n of `category` was pressed and the lock let it through: the table's choice.
        std::function<void(int category, int n)> onChoose;
        // 0.2 s after that press: apply item n; `category` is the one open at the press.
        std::function<void(int category, int n)> onApply;
    };

    ItemPanel() = default;
    // The thumbnails' callbacks point at this object: it stays where it was built.
    ItemPanel(const ItemPanel&) = delete;
    ItemPanel& operator=(const ItemPanel&) = delete;

    // Makes the strip below the screen (z-order 200 on the layer) with every category's thumbnails
    // at scale 0, and slides it back to its first thumbnails 0.1 s later. False without a layer.
    [[nodiscard]] bool build(const Config& config);

    // The category buttons that move out of the strip's way, and the close button; set once the
    // table's menu is made.
    void setButtons(std::vector<engine::Node*> categoryButtons, engine::Node* closeButton);
    // Slides a menu up from below into place over 0.5 s (the tables' menus, as a scene opens).
    static void slideIn(engine::Menu* menu);

    // Opens (category buttons down and away, strip and close button up) or closes the panel, 1 s with
    // an elastic end.
    void open();
    void close();
    // Between open() and close(). The close button rests below the screen while the panel is closed
    // but shows for a moment while the menu slides in with its overshoot, so a table answers close
    // only while this holds.
    bool isOpen() const { return _open; }
    // The strip is sliding in or out (from open() or close() until the slide has ended).
    bool isMoving() const { return _moving; }
    // Nothing to wait for before a finger takes a thumbnail or a category: the panel is not sliding
    // and the strip neither glides nor is held.
    bool isAtRest() const;
    // The strip is sliding, or its thumbnails are scrolling by on their own (or were, when the tap now
    // ending began): a tap on it then would take whatever thumbnail happens to pass under the finger.
    bool isStripMoving() const;

    // Every thumbnail of `category` shown; thumbnail `chosen` (1-based; 0: none) bobs.
    void showThumbs(int category, int chosen);
    // Whether thumbnail `n` (1-based) of `category` bobs now.
    bool isBobbing(int category, int n) const;
    // The thumbnails of `category` shown now (not hidden) whose middles are in the strip's window, in
    // their order: the item and the middle's place in the window (GL points).
    struct ShownThumb {
        int item;
        engine::Vec2 world;
    };
    std::vector<ShownThumb> shownThumbs(int category) const;
    // Every thumbnail stops bobbing (back on the strip's middle line), or is hidden (scale 0).
    void stopBobbing();
    void hideThumbs();
    // The strip's inner width, in strip windows; the strip jumps to its right end.
    void setStripWidth(float windows);
    // The strip slides back to its first thumbnails (1 s, slowing down) `delay` seconds from now; a
    // slide already pending keeps its time.
    void scrollToFirstThumbs(float delay);

    // A thumbnail press (the table has checked its own gates): the thumbnail bobs, and unless an
    // apply is locked: the click, the choice, and the apply 0.2 s later. The lock opens 0.5 s after
    // the press it took (a later press does not move that time).
    void press(engine::Ref* sender);
    bool isApplying() const { return _applying; }

    // The category open now (the last category button pressed; 0 at the start), and the item of the
    // last press taken.
    int currentCategory() const { return _currentCategory; }
    void setCurrentCategory(int category) { _currentCategory = category; }
    int currentItem() const { return _currentItem; }

    engine::ui::ScrollView* strip() { return _strip; }
    const engine::ui::ScrollView* strip() const { return _strip; }
    // The thumbnails of `category`, thumbnail 1 first (empty for an unknown category).
    const std::vector<engine::ui::Button*>& thumbs(int category) const;

private:
    struct Strip {
        const Category* category;
        std::vector<engine::ui::Button*> thumbs;
    };
    const Strip* stripOf(int category) const;
    float panelHeight() const;
    template <typename F> void forEachThumb(F fn);
    void slideStrip(const engine::Vec2& to);
    void bob(engine::ui::Button* thumb);

    Config _config;
    std::vector<Strip> _strips;
    std::vector<engine::Node*> _categoryButtons;
    engine::Node* _closeButton = nullptr;
    engine::ui::ScrollView* _strip = nullptr;
    engine::Size _window; // the strip's window: what one screen of it shows
    bool _open = false;
    bool _moving = false;
    const engine::ui::Button* _bobbing = nullptr; // the thumbnail that bobs, if any
    bool _applying = false;
    int _currentCategory = 0;
    int _currentItem = 0;
};
