// The cake-ready presentation: laid over the sticker table once the cake is dressed, it veils that
// scene, shows the finished cake ("my_cake.png") on a serving board, bursts confetti with a victory
// sound and offers home (back to the main menu), save (to the gallery) and share. The picture it saves
// or shares is a clean composition (background, table and the cake) kept in an invisible layer.
//
// The confetti skeleton is parsed once per run: the loaded renderer stays in a process-wide cache and
// every later presentation draws from its data.
//
// Depends on the engine (sprites, menus, skeleton animation, audio, director), the toolkit (node
// helpers, picture shot) and the shared game state.
#pragma once

#include "engine/Engine.h"
#include "toolkit/Covering.h"

#include <map>
#include <string>

enum class SnapshotKind;
struct CakeSpec;

class CakeReady : public CoveringLayer {
public:
    // Built, autoreleased; null when the build fails.
    static CakeReady* create();
    [[nodiscard]] bool init() override;

    // How many loaded skeleton renderers the process-wide cache holds.
    static size_t cachedSkeletons();
    // Drops the cache (tests only: a new GL context cannot draw textures of an old one).
    static void clearSkeletonCache();
    static constexpr const char* kConfettiKey = "OctopusName";

    // ---- what the player sees and the tests and the autoplay watch ----
    // The last touch, in the layer's coordinates.
    engine::Vec2 touchPoint() const { return _touchPoint; }
    // The nodes where they are drawn, read-only (owned by the node tree; missing art is an empty sprite).
    const engine::Sprite* overlaySprite() const { return _overlaySprite; }
    const engine::Sprite* boardSprite() const { return _boardSprite; }
    const engine::Sprite* cakeImage() const { return _cakeImage; } // an empty sprite without "my_cake.png"
    const engine::MenuItemImage* homeButton() const { return _homeButton; }
    const engine::MenuItemImage* saveButton() const { return _saveButton; }
    const engine::MenuItemImage* shareButton() const { return _shareButton; }
    const engine::Menu* buttonMenu() const { return _buttonMenu; }
    const engine::Layer* shareLayer() const { return _shareLayer; }
    const engine::SkeletonAnimation* confetti() const { return _confetti; }

protected:
    CakeReady() = default;

private:
    void onHomePressed(engine::Ref* sender);
    void onSavePressed(engine::Ref* sender);
    void onSharePressed(engine::Ref* sender);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);

    // Loaded skeleton renderers by name, held for the whole run.
    static std::map<std::string, engine::RefPtr<engine::SkeletonAnimation>>& skeletonCache();
    void buildShareLayer(const std::string& cakeFile, const CakeSpec& cake);
    void buildConfetti();
    void takePicture(SnapshotKind kind);

    engine::Vec2 _touchPoint;
    engine::Sprite* _overlaySprite = nullptr;
    engine::Sprite* _boardSprite = nullptr;
    engine::Sprite* _cakeImage = nullptr;
    engine::MenuItemImage* _homeButton = nullptr;
    engine::MenuItemImage* _saveButton = nullptr;
    engine::MenuItemImage* _shareButton = nullptr;
    engine::Menu* _buttonMenu = nullptr;
    engine::Layer* _shareLayer = nullptr;
    engine::SkeletonAnimation* _confetti = nullptr;
};
