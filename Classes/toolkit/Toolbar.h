// The workshop toolbar: the settings button in the upper left corner of every workshop scene that fans
// out the map (or home), music, sound, preview, share and save buttons, and gathers them back.
//
// One piece of code for all five workshop scenes. What differs between them is data: the variant
// (plain for the cake choice, kitchen and oven; animated for the two decorating tables, see
// `ToolbarStyle`), the map or home picture, the scene's touch gate, the nodes its preview hides and
// where the map button leads. A scene layer owns a `WorkshopToolbar` and calls `build` in its build
// step with a config that sets only what differs from the defaults (the plain variant, the map button
// leading to the cake selection, no touch gate), typically:
//
//     ToolbarConfig config = toolbarFor(this); // share and save: the scene's onSharePressed/onSavePressed
//     config.variant = ToolbarVariant::Animated;
//     config.isTouchAllowed = [this] { return _touchAllowed; };
//     if (!_toolbar.build(this, config)) return false;
//
// The settings, map, preview, music and sound buttons are the toolbar's own.
//
// Depends on the engine (menus, actions, audio, texture cache, director) and the shared game state.
#pragma once

#include "engine/Engine.h"
#include "toolkit/Covering.h" // while a cover stands on the scene, every toolbar press is ignored

#include <cstddef>
#include <functional>
#include <vector>

// The toolbar's seven buttons; the six after the settings button in the order of
// `WorkshopToolbar::fanned()`.
enum class ToolbarButton { Settings, Map, Music, Sound, Preview, Share, Save };
constexpr size_t kToolbarButtons = 7;

enum class ToolbarVariant {
    Plain,    // cake selection, batter kitchen, oven
    Animated, // cream and decoratives, sticker table
};

// Everything that tells the two variants apart.
struct ToolbarStyle {
    bool designUnits;        // slots are design units (through designX/designY), else layer points
    bool scaleByDesign;      // buttons scaled by designX(1), else 1
    bool honoursTouchGate;   // settings, map and preview also wait for the scene's isTouchAllowed
    bool settingsButtonBusy; // a settings press waits for the settings button, else the map button
    bool spins;              // the settings button turns twice (0.5 s a turn) on each press
    bool logsSettingsPress;  // "menuSettingsCallback" in the debug log on each accepted settings press
    float saveSlotX;         // the save slot's x (the rest of the slots are shared)
    // Delay before each fanned button starts, in the order of `WorkshopToolbar::fanned()`:
    // map, music, sound, preview, share, save.
    float openDelays[6];
    float closeDelays[6];
};

const ToolbarStyle& toolbarStyle(ToolbarVariant variant);

struct ToolbarConfig {
    ToolbarVariant variant = ToolbarVariant::Plain;
    // "btn_home.png" in place of "btn_map.png" (the cake selection leads home to the main menu).
    bool homeButton = false;
    // The scene's touch gate (animated variant only; empty: always allowed).
    std::function<bool()> isTouchAllowed;
    // Scene nodes the preview hides and shows again, on top of the six toolbar buttons.
    std::vector<engine::Node*> previewNodes;
    // Scene nodes the preview hides but does not show again (the sticker table's rotate buttons).
    std::vector<engine::Node*> previewHiddenNodes;
    // Builds the scene the map (or home) button leads to; null means it could not be built. Empty:
    // the cake selection (toolkit/SceneRoutes.h).
    std::function<engine::Scene*()> mapTarget;
    // The share and save buttons' presses, handled by the scene (they take a picture of it); empty:
    // the press does nothing.
    std::function<void(engine::Ref*)> onShare;
    std::function<void(engine::Ref*)> onSave;
};

// A config whose share and save buttons call `scene`'s onSharePressed and onSavePressed.
template <typename Scene> ToolbarConfig toolbarFor(Scene* scene) {
    ToolbarConfig config;
    config.onShare = [scene](engine::Ref* sender) { scene->onSharePressed(sender); };
    config.onSave = [scene](engine::Ref* sender) { scene->onSavePressed(sender); };
    return config;
}

// The same for a scene whose share and save handlers are its own (private) members.
template <typename Scene>
ToolbarConfig toolbarFor(Scene* scene, void (Scene::*share)(engine::Ref*), void (Scene::*save)(engine::Ref*)) {
    ToolbarConfig config;
    config.onShare = [scene, share](engine::Ref* sender) { (scene->*share)(sender); };
    config.onSave = [scene, save](engine::Ref* sender) { (scene->*save)(sender); };
    return config;
}

class WorkshopToolbar {
public:
    WorkshopToolbar() = default;
    // The buttons' callbacks point at this object: it stays where it was built.
    WorkshopToolbar(const WorkshopToolbar&) = delete;
    WorkshopToolbar& operator=(const WorkshopToolbar&) = delete;

    // Fills the slots, creates the seven buttons and adds the toolbar's menu to `layer` at z-order 110.
    // Returns false (with a log line) when there is no layer.
    [[nodiscard]] bool build(engine::Layer* layer, const ToolbarConfig& config);

    // Nodes the scene builds after the toolbar can still join the preview set.
    void addPreviewNode(engine::Node* node) { _config.previewNodes.push_back(node); }
    void addPreviewHiddenNode(engine::Node* node) { _config.previewHiddenNodes.push_back(node); }

    ToolbarVariant variant() const { return _config.variant; }
    const ToolbarStyle& style() const { return toolbarStyle(_config.variant); }
    // The six buttons the settings button fans out: map, music, sound, preview, share, save.
    std::vector<const engine::MenuItem*> fanned() const;
    // The slot each of `fanned()` moves to when the panel opens.
    std::vector<engine::Vec2> fannedSlots() const;

    // Whether the settings button has fanned the others out.
    bool isSettingsOpen() const { return _settingsOpen; }
    // Whether the preview button has hidden the controls (its toggle shows the "on" picture).
    bool isPreviewOn() const { return _previewOn; }
    // Whether `button` is on the move: fanning out or in, fading, or (the settings button) turning. A
    // moving settings or map button makes the presses wait (see `ToolbarStyle::settingsButtonBusy`).
    bool isMoving(ToolbarButton button) const { return _moves[static_cast<size_t>(button)] > 0; }
    // The buttons where they are drawn (owned by the toolbar's menu in the scene's tree): read-only
    // through a const toolbar (what a scene shows its readers), to be changed by the scene that owns it.
    const engine::MenuItemImage* settingsButton() const { return _settingsButton; }
    const engine::MenuItemImage* mapButton() const { return _mapButton; }
    const engine::MenuItemImage* saveButton() const { return _saveButton; }
    const engine::MenuItemImage* shareButton() const { return _shareButton; }
    const engine::MenuItemToggle* previewToggle() const { return _previewToggle; }
    const engine::MenuItemToggle* musicToggle() const { return _musicToggle; }
    const engine::MenuItemToggle* soundToggle() const { return _soundToggle; }
    const engine::Menu* toolbarMenu() const { return _menu; }
    engine::MenuItemImage* settingsButton() { return _settingsButton; }
    engine::MenuItemImage* mapButton() { return _mapButton; }
    engine::MenuItemImage* saveButton() { return _saveButton; }
    engine::MenuItemImage* shareButton() { return _shareButton; }
    engine::MenuItemToggle* previewToggle() { return _previewToggle; }
    engine::MenuItemToggle* musicToggle() { return _musicToggle; }
    engine::MenuItemToggle* soundToggle() { return _soundToggle; }
    engine::Menu* toolbarMenu() { return _menu; }
    // Where each button stands when the panel is open (the settings button always stands there).
    engine::Vec2 settingsSlot() const { return _settingsSlot; }
    engine::Vec2 mapSlot() const { return _mapSlot; }
    engine::Vec2 musicSlot() const { return _musicSlot; }
    engine::Vec2 soundSlot() const { return _soundSlot; }
    engine::Vec2 previewSlot() const { return _previewSlot; }
    engine::Vec2 shareSlot() const { return _shareSlot; }
    engine::Vec2 saveSlot() const { return _saveSlot; }

private:
    // The button callbacks; `sender` is the pressed item.
    void onSettingsPressed(engine::Ref* sender);
    void onMapPressed(engine::Ref* sender);
    void onPreviewPressed(engine::Ref* sender);
    void onMusicPressed(engine::Ref* sender);
    void onSoundPressed(engine::Ref* sender);
    std::vector<engine::MenuItem*> fannedButtons() const;
    engine::MenuItem* item(ToolbarButton button) const;
    // Runs `move` on `button`, which is moving until it ends.
    void runMove(ToolbarButton button, engine::FiniteTimeAction* move);

    bool isCovered() const;
    bool isTouchAllowed() const;
    // A press the toolbar ignores must not leave a toggle showing the other state.
    static void undoToggle(engine::Ref* sender, engine::MenuItemToggle* toggle);
    void setPreviewHidden(bool hidden);

    engine::Layer* _layer = nullptr;
    ToolbarConfig _config;
    bool _settingsOpen = false;
    bool _previewOn = false;
    int _moves[kToolbarButtons] = {}; // per button, its moves under way
    engine::MenuItemImage* _settingsButton = nullptr;
    engine::MenuItemImage* _mapButton = nullptr;
    engine::MenuItemImage* _saveButton = nullptr;
    engine::MenuItemImage* _shareButton = nullptr;
    engine::MenuItemToggle* _previewToggle = nullptr;
    engine::MenuItemToggle* _musicToggle = nullptr;
    engine::MenuItemToggle* _soundToggle = nullptr;
    engine::Menu* _menu = nullptr;
    engine::Vec2 _settingsSlot;
    engine::Vec2 _mapSlot;
    engine::Vec2 _musicSlot;
    engine::Vec2 _soundSlot;
    engine::Vec2 _previewSlot;
    engine::Vec2 _shareSlot;
    engine::Vec2 _saveSlot;
};
