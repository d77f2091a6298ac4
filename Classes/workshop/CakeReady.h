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

#include <map>
#include <string>

enum class SnapshotKind;

class CakeReady : public engine::Layer {
public:
    // Built, autoreleased; null when the build fails.
    static CakeReady* create();
    bool init() override;

    void onHomePressed(engine::Ref* sender);
    void onSavePressed(engine::Ref* sender);
    void onSharePressed(engine::Ref* sender);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);

    // Loaded skeleton renderers by name, kept (retained) for the whole run.
    static std::map<std::string, engine::SkeletonAnimation*>& skeletonCache();
    // Drops the cache (tests only: a new GL context cannot draw textures of an old one).
    static void clearSkeletonCache();
    static constexpr const char* kConfettiKey = "OctopusName";

    static constexpr int kButtonTag = 2;

    engine::Sprite* overlaySprite = nullptr;
    engine::Sprite* boardSprite = nullptr;
    engine::Sprite* cakeImage = nullptr; // null without "my_cake.png"
    engine::MenuItemImage* homeButton = nullptr;
    engine::MenuItemImage* saveButton = nullptr;
    engine::MenuItemImage* shareButton = nullptr;
    engine::Menu* buttonMenu = nullptr;
    engine::Layer* shareLayer = nullptr;
    engine::SkeletonAnimation* confetti = nullptr;

protected:
    CakeReady() = default;

private:
    void buildShareLayer(const std::string& cakeFile);
    void buildConfetti();
    void takePicture(SnapshotKind kind);
};
