// The main menu: title music, the title art over sparkles, a bobbing play button that leads to the
// cake selection, a more-games button, and a settings button that unfolds the music, sound and rate
// buttons. Every button idles with a small wobble; a press squeezes it and clicks.
#pragma once

#include "engine/nodes/Scene.h"

#include <cstddef>

namespace engine {
class FiniteTimeAction;
class Sprite;
class ParticleSystemQuad;
class Touch;
class Event;
} // namespace engine

class MainScreen : public engine::Layer {
public:
    // A new scene holding a built main menu (an empty scene if the build fails).
    static engine::Scene* createScene();

    [[nodiscard]] bool init() override;

    // The menu's buttons.
    enum class Button { Play, More, Settings, Rate, Music, Sound };
    static constexpr size_t kButtons = 6;

    // Whether `button` only idles (its wobble or bob): no press squeeze, pulse, unfold or fold of its
    // own under way. An idle button takes a press on it (the rate, music and sound buttons only while
    // unfolded).
    bool isIdle(Button button) const { return _moves[static_cast<size_t>(button)] == 0; }

    // Whether the settings button has unfolded the music, sound and rate buttons.
    bool isUnfolded() const { return _unfolded; }
    // The last touch, in the layer's coordinates.
    engine::Vec2 touchPoint() const { return _touchPoint; }

    // The nodes where they are drawn, read-only (owned by the node tree; missing art is an empty
    // sprite; the sparkles are null when their file is missing).
    const engine::Sprite* background() const { return _background; }
    const engine::Sprite* title() const { return _title; }
    const engine::Sprite* playButton() const { return _playButton; }
    const engine::Sprite* moreButton() const { return _moreButton; }
    const engine::Sprite* musicButton() const { return _musicButton; }
    const engine::Sprite* soundButton() const { return _soundButton; }
    const engine::Sprite* settingsButton() const { return _settingsButton; }
    const engine::Sprite* rateButton() const { return _rateButton; }
    const engine::ParticleSystemQuad* sparkles() const { return _sparkles; }

    const engine::Vec2& foldedPosition() const { return _foldedPos; }
    const engine::Vec2& musicPosition() const { return _musicPos; }
    const engine::Vec2& soundPosition() const { return _soundPos; }
    const engine::Vec2& ratePosition() const { return _ratePos; }

protected:
    MainScreen() = default;

private:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Sprite* sprite(Button button) const;
    void startIdleAnimations();
    // Runs `move` on `button`, which is not idle until it ends.
    void moveButton(Button button, engine::FiniteTimeAction* move);
    // A button takes a press when the point is inside it and it only idles.
    bool isPressable(Button button) const;
    // The click and the squeeze every press starts with; `factor` is the button's layout scale.
    void pressButton(Button button, float factor);
    void unfoldMenu();
    void foldMenu();

    engine::Size _winSize;
    engine::Vec2 _touchPoint;
    bool _unfolded = false;
    int _moves[kButtons] = {}; // per button, its moves under way besides its idling
    engine::Sprite* _background = nullptr;
    engine::ParticleSystemQuad* _sparkles = nullptr;
    engine::Sprite* _title = nullptr;
    engine::Sprite* _playButton = nullptr;
    engine::Sprite* _moreButton = nullptr;
    engine::Sprite* _musicButton = nullptr;
    engine::Sprite* _soundButton = nullptr;
    engine::Sprite* _settingsButton = nullptr;
    engine::Sprite* _rateButton = nullptr;
    engine::Vec2 _foldedPos;
    engine::Vec2 _musicPos;
    engine::Vec2 _soundPos;
    engine::Vec2 _ratePos;
};
