// The "saved" notice a save opens over the scene: a dark overlay, the board and a close button. While
// it covers the scene's layer (toolkit/Covering.h) the toolbar and the scenes that check for it ignore
// input. Closing fades it out in 0.1 s and removes it.
#pragma once

#include "engine/Engine.h"
#include "toolkit/Covering.h"

struct SnapshotSpec;
enum class SnapshotKind;

class SavePopup : public CoveringLayer {
public:
    // What the notice tells. A notice opened while the picture is still being written shows only its
    // overlay (it already holds the scene) until `showOutcome` says how the write went.
    enum class Outcome { Pending, Saved, NotSaved };
    static constexpr const char* kSavedBoard = "bg_saved.png";
    static constexpr const char* kNotSavedBoard = "bg_not_saved.png";

    static SavePopup* create(Outcome outcome = Outcome::Saved);
    Outcome outcome() const { return _outcome; }
    [[nodiscard]] bool init() override;

    // Whether the close button was pressed (the notice fades out and goes; a second press does nothing).
    bool isClosing() const { return _closing; }

    // The nodes where they are drawn, read-only (owned by the node tree; missing art is an empty sprite).
    const engine::Sprite* overlaySprite() const { return _overlaySprite; }
    const engine::Sprite* board() const { return _board; }
    const engine::MenuItemImage* closeButton() const { return _closeButton; }
    const engine::Menu* closeMenu() const { return _closeMenu; }

protected:
    SavePopup() = default;

private:
    // The picture shot tells the notice it opened how the write went.
    friend bool takeSnapshot(const SnapshotSpec& spec, SnapshotKind kind);
    // The board and the close button for `outcome` (Saved or NotSaved).
    void showOutcome(Outcome outcome);

    void onClosePressed(engine::Ref* sender);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);

    Outcome _outcome = Outcome::Saved;
    bool _closing = false;
    engine::Vec2 _touchPoint;
    engine::Sprite* _overlaySprite = nullptr;
    engine::Sprite* _board = nullptr;
    engine::MenuItemImage* _closeButton = nullptr;
    engine::Menu* _closeMenu = nullptr;
};
