// The workshop toolbar: construction, the fan-out and gather of the settings panel, map, preview, music
// and sound. The differences between the two variants live in the style table below.
#include "toolkit/Toolbar.h"

#include "shell/GameState.h"
#include "toolkit/DesignUnits.h"
#include "toolkit/SceneRoutes.h"
#include "toolkit/Sounds.h"

using namespace engine;

namespace {

// Below the saved notice (1111) and the picture parts (5000) that a shot adds to the same layer,
// so both draw over the toolbar.
constexpr int kToolbarZOrder = 110;
constexpr float kFadeTime = 0.1f;
constexpr float kMoveTime = 0.5f;
constexpr float kTurnTime = 0.5f;

// Positions are used as they stand, nothing spins, and with zero delays all six buttons travel
// together for 0.1 + 0.5 = 0.6 s.
const ToolbarStyle kPlainStyle = {
    /*designUnits*/ false,
    /*scaleByDesign*/ false,
    /*honoursTouchGate*/ false,
    /*settingsButtonBusy*/ false,
    /*spins*/ false,
    /*logsSettingsPress*/ false,
    /*saveSlotX*/ 512.48f,
    /*openDelays*/ {0.f, 0.f, 0.f, 0.f, 0.f, 0.f},
    /*closeDelays*/ {0.f, 0.f, 0.f, 0.f, 0.f, 0.f},
};

const ToolbarStyle kAnimatedStyle = {
    /*designUnits*/ true,
    /*scaleByDesign*/ true,
    /*honoursTouchGate*/ true,
    /*settingsButtonBusy*/ true,
    /*spins*/ true,
    /*logsSettingsPress*/ true,
    /*saveSlotX*/ 518.f,
    //               map   music sound preview share save
    /*openDelays*/ {0.5f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f},
    /*closeDelays*/ {0.1f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f},
};

// One picture serves both the normal and the pressed look. Faces of a toggle get a null callback
// because the toggle itself carries it.
MenuItemImage* imageButton(const char* file, const MenuItem::Callback& callback) {
    return MenuItemImage::create(file, file, callback);
}

// Without a delay the wait is left out altogether, so the first action starts the sequence.
ActionInterval* delayed(float delay, ActionInterval* action, ActionInterval* then) {
    if (delay > 0.f) return Sequence::create(DelayTime::create(delay), action, then);
    return Sequence::create(action, then);
}

} // namespace

const ToolbarStyle& toolbarStyle(ToolbarVariant variant) {
    return variant == ToolbarVariant::Animated ? kAnimatedStyle : kPlainStyle;
}

// Fails only without a layer. The button callbacks and the move counters capture this object, so
// it must stay at its address for as long as the menu can be pressed or a move is running.
bool WorkshopToolbar::build(Layer* layer, const ToolbarConfig& config) {
    if (!layer) {
        log("%s", "WorkshopToolbar::build: no layer to put the toolbar on");
        return false;
    }
    _layer = layer;
    _config = config;
    _settingsOpen = false;
    const ToolbarStyle& s = style();

    // 1. Slots. The row's height is summed in double precision, then narrowed.
    const float rowY = static_cast<float>(966.931 + static_cast<double>(gameState().edgeOffset));
    // 93 units under the row: the map button drops below the settings button while the others fan
    // out to the right.
    const float mapY = static_cast<float>(873.931 + static_cast<double>(gameState().edgeOffset));
    auto slot = [&s](double x, float y) {
        if (s.designUnits) return Vec2(designX(static_cast<float>(x)), designY(y));
        return Vec2(static_cast<float>(x), y);
    };
    // The row advances by about 93.372 per button (52, 145.372, 238.744 and so on). The save slot
    // comes from the style because it falls a little short of a full step.
    _settingsSlot = slot(52, rowY);
    _mapSlot = slot(52, mapY);
    _musicSlot = slot(145.372, rowY);
    _soundSlot = slot(238.744, rowY);
    _previewSlot = slot(332.115, rowY);
    _shareSlot = slot(425.487, rowY);
    _saveSlot = slot(s.saveSlotX, rowY);

    // 2. Buttons, all at the settings slot; all but the settings button transparent at once.
    _settingsButton = imageButton("btn_settings.png", [this](Ref* sender) { onSettingsPressed(sender); });
    _mapButton = imageButton(config.homeButton ? "btn_home.png" : "btn_map.png",
                             [this](Ref* sender) { onMapPressed(sender); });
    // Share and save presses are passed on without a cover or busy test here; takeSnapshot makes
    // its own. An empty handler makes the press do nothing.
    _shareButton = imageButton("btn_share.png", [this](Ref* sender) {
        if (_config.onShare) _config.onShare(sender);
    });
    _saveButton = imageButton("btn_save.png", [this](Ref* sender) {
        if (_config.onSave) _config.onSave(sender);
    });
    // Both faces look alike; only the index counts, 0 for controls showing and 1 for controls
    // hidden.
    _previewToggle = MenuItemToggle::createWithCallback([this](Ref* sender) { onPreviewPressed(sender); },
                                                        imageButton("btn_preview.png", nullptr),
                                                        imageButton("btn_preview.png", nullptr));
    MenuItemImage* musicOn = imageButton("btn_music_on.png", nullptr);
    MenuItemImage* musicOff = imageButton("btn_music_off.png", nullptr);
    const MenuItem::Callback musicCallback = [this](Ref* sender) { onMusicPressed(sender); };
    // A new toggle shows its first face, so the face for the current state goes first. The index
    // therefore does not mean on or off by itself, and the press handlers flip the shared state
    // instead of reading it.
    _musicToggle = gameState().musicOn ? MenuItemToggle::createWithCallback(musicCallback, musicOn, musicOff)
                                       : MenuItemToggle::createWithCallback(musicCallback, musicOff, musicOn);
    MenuItemImage* soundOn = imageButton("btn_sound_on.png", nullptr);
    MenuItemImage* soundOff = imageButton("btn_sound_off.png", nullptr);
    const MenuItem::Callback soundCallback = [this](Ref* sender) { onSoundPressed(sender); };
    _soundToggle = gameState().effectsOn ? MenuItemToggle::createWithCallback(soundCallback, soundOn, soundOff)
                                         : MenuItemToggle::createWithCallback(soundCallback, soundOff, soundOn);

    const float scale = s.scaleByDesign ? designX(1.f) : 1.f;
    for (ToolbarButton b : {ToolbarButton::Settings, ToolbarButton::Map, ToolbarButton::Share, ToolbarButton::Preview,
                            ToolbarButton::Save, ToolbarButton::Music, ToolbarButton::Sound}) {
        MenuItem* button = item(b);
        button->setScale(scale);
        button->setPosition(_settingsSlot);
        if (b != ToolbarButton::Settings) runMove(b, FadeTo::create(0.f, 0));
    }
    // The save button is not among the five of step 4, so it is switched off here.
    _saveButton->setEnabled(false);

    // 3. The menu, in this order (the settings button last, so it lies on top).
    _menu = Menu::create(_mapButton, _saveButton, _musicToggle, _soundToggle, _shareButton, _previewToggle,
                         _settingsButton);
    // With the menu at the origin, the slots are positions in the layer's own space.
    _menu->setPosition(Vec2::ZERO);
    layer->addChild(_menu, kToolbarZOrder);

    // 4. The five that hide under the settings button: opacity passed on to their images, off, faded out.
    for (ToolbarButton b : {ToolbarButton::Preview, ToolbarButton::Share, ToolbarButton::Music, ToolbarButton::Sound,
                            ToolbarButton::Map}) {
        MenuItem* button = item(b);
        button->setCascadeOpacityEnabled(true);
        // Being transparent does not stop a menu item from taking a press; being disabled does.
        button->setEnabled(false);
        runMove(b, FadeOut::create(0.f));
    }
    return true;
}

MenuItem* WorkshopToolbar::item(ToolbarButton button) const {
    switch (button) {
    case ToolbarButton::Settings: return _settingsButton;
    case ToolbarButton::Map: return _mapButton;
    case ToolbarButton::Music: return _musicToggle;
    case ToolbarButton::Sound: return _soundToggle;
    case ToolbarButton::Preview: return _previewToggle;
    case ToolbarButton::Share: return _shareButton;
    case ToolbarButton::Save: return _saveButton;
    }
    return nullptr;
}

// Counts a move up at its start and down when its sequence ends. A counter, not a flag, because
// moves overlap: build gives the map button two, one in step 2 and one in step 4. Stopping a
// button's actions from elsewhere would skip the countdown and leave the count raised.
void WorkshopToolbar::runMove(ToolbarButton button, FiniteTimeAction* move) {
    MenuItem* target = item(button);
    if (!target || !move) return;
    const auto index = static_cast<size_t>(button);
    ++_moves[index];
    target->runAction(Sequence::create(move, CallFunc::create([this, index] { --_moves[index]; })));
}

// This order is shared by fannedSlots, both delay tables and the enum, where a button's value is
// its place here plus one. Place 2 is the sound button: slot x 238.744, delay 0.2 s, enum value 3.
// Change one and the others must follow.
std::vector<MenuItem*> WorkshopToolbar::fannedButtons() const {
    return {_mapButton, _musicToggle, _soundToggle, _previewToggle, _shareButton, _saveButton};
}

std::vector<const MenuItem*> WorkshopToolbar::fanned() const {
    const std::vector<MenuItem*> buttons = fannedButtons();
    return {buttons.begin(), buttons.end()};
}

// Entry i is the open position of entry i in fannedButtons.
std::vector<Vec2> WorkshopToolbar::fannedSlots() const {
    return {_mapSlot, _musicSlot, _soundSlot, _previewSlot, _shareSlot, _saveSlot};
}

// A cover over the scene (the saved notice, the cake-ready layer): every toolbar press is ignored.
bool WorkshopToolbar::isCovered() const { return isLayerCovered(_layer); }


// The gate counts only in a style that honours it, and an empty one means open.
bool WorkshopToolbar::isTouchAllowed() const {
    if (!style().honoursTouchGate || !_config.isTouchAllowed) return true;
    return _config.isTouchAllowed();
}

// A toggle has already moved to its next face when its callback runs, so an ignored press must
// step it back. With two faces, index 1 gives (1 + 2 - 1) % 2 = 0 and index 0 gives 1; adding the
// count first keeps the unsigned sum from going below zero. Another sender has not turned the
// toggle, so nothing is undone.
void WorkshopToolbar::undoToggle(Ref* sender, MenuItemToggle* toggle) {
    if (!toggle || sender != toggle) return;
    const auto count = static_cast<unsigned>(toggle->getSubItems().size());
    if (count > 1) toggle->setSelectedIndex((toggle->getSelectedIndex() + count - 1) % count);
}


void WorkshopToolbar::onSettingsPressed(Ref* /*sender*/) {
    if (!_settingsButton) return;
    const ToolbarStyle& s = style();
    // In the plain style the settings button never spins, so the map button, which moves on every
    // opening and closing, stands in as the busy sign. In the animated style the button's own spin
    // does, for 2 x 0.5 = 1 s.
    if (isCovered() || isMoving(s.settingsButtonBusy ? ToolbarButton::Settings : ToolbarButton::Map) ||
        !isTouchAllowed())
        return;
    if (s.logsSettingsPress) logDebug("%s", "menuSettingsCallback");
    playClick();

    const std::vector<MenuItem*> buttons = fannedButtons();
    const std::vector<Vec2> slots = fannedSlots();
    // The fanned buttons by their place in `fanned()`.
    auto fannedButton = [](size_t i) { return static_cast<ToolbarButton>(i + 1); };
    if (_settingsOpen) {
        // The state flips as the animation starts, not when it ends; the busy test above keeps a
        // second press from reversing it midway.
        _settingsOpen = false;
        _settingsButton->unselected();
        // Switched off before they set out, so no button can be pressed on its way back.
        for (MenuItem* button : buttons) button->setEnabled(false);
        if (s.spins) runMove(ToolbarButton::Settings, Repeat::create(RotateBy::create(kTurnTime, -360.f), 2));
        // Closing flies first and fades last, so a button vanishes only once it is under the
        // settings button. The save button takes 0.5 + 0.5 + 0.1 = 1.1 s.
        for (size_t i = 0; i < buttons.size(); ++i)
            runMove(fannedButton(i),
                    delayed(s.closeDelays[i], EaseBackIn::create(MoveTo::create(kMoveTime, _settingsSlot)),
                            FadeOut::create(kFadeTime)));
    } else {
        _settingsOpen = true;
        _settingsButton->selected();
        // Enabled before they arrive; the map, preview, music and sound handlers turn presses away
        // while the map button is moving.
        for (MenuItem* button : buttons) button->setEnabled(true);
        if (s.spins) runMove(ToolbarButton::Settings, Repeat::create(RotateBy::create(kTurnTime, 360.f), 2));
        // Opening is the reverse: a button fades in at the settings slot, then flies out,
        // overshooting its own slot slightly before settling.
        for (size_t i = 0; i < buttons.size(); ++i)
            runMove(fannedButton(i), delayed(s.openDelays[i], FadeIn::create(kFadeTime),
                                             EaseBackOut::create(MoveTo::create(kMoveTime, slots[i]))));
    }
}

void WorkshopToolbar::onMapPressed(Ref* /*sender*/) {
    if (!_mapButton) return;
    if (isCovered() || isMoving(ToolbarButton::Map) || !isTouchAllowed()) return;

    _mapButton->setEnabled(false);
    Director& director = Director::getInstance();
    // Input goes off before the slow work so that no second press lands during the change. This
    // method switches it on again only when no scene could be built.
    director.getEventDispatcher().setEnabled(false);
    // Stopping the effects must come before the click, or the click would be cut off too.
    AudioEngine::stopAllEffects();
    playClick();

    TextureCache& cache = TextureCache::getInstance();
    // The cache is emptied before the next scene is built; doing it afterwards would drop the
    // textures that scene had just loaded.
    cache.removeAllTextures();
    cache.removeUnusedTextures();

    // The scene's own target wins; without one the button leads to the registered cake selection.
    // Either can give null.
    Scene* next = _config.mapTarget ? _config.mapTarget() : createCakeSelectionScene();
    if (!next) {
        // Stay in this scene and let the player go on rather than leave the game without input.
        log("%s", "WorkshopToolbar: the map button's scene could not be built");
        director.getEventDispatcher().setEnabled(true);
        _mapButton->setEnabled(true);
        return;
    }
    director.replaceScene(TransitionFade::create(kSceneFadeSeconds, next));
}

// The preview toggle is left out of the list because it is the player's only way back from the
// hidden state.
void WorkshopToolbar::setPreviewHidden(bool hidden) {
    _previewOn = hidden;
    for (Node* node : std::initializer_list<Node*>{_musicToggle, _settingsButton, _shareButton, _soundToggle,
                                                   _mapButton, _saveButton})
        if (node) node->setVisible(!hidden);
    for (Node* node : _config.previewNodes)
        if (node) node->setVisible(!hidden);
    // These nodes are only ever hidden here; leaving the preview does not bring them back.
    if (hidden)
        for (Node* node : _config.previewHiddenNodes)
            if (node) node->setVisible(false);
}

void WorkshopToolbar::onPreviewPressed(Ref* sender) {
    if (!_previewToggle) return;
    if (isCovered() || isMoving(ToolbarButton::Map) || !isTouchAllowed()) {
        undoToggle(sender, _previewToggle);
        return;
    }
    playClick();
    // The toggle has already turned, so its index is the state the player just asked for.
    setPreviewHidden(_previewToggle->getSelectedIndex() == 1);
}

// Unlike map and preview, music and sound do not ask the touch gate. Each accepted press flips
// face and shared state together, and undoing the face of an ignored one keeps the two in step.
void WorkshopToolbar::onMusicPressed(Ref* sender) {
    if (isCovered() || isMoving(ToolbarButton::Map)) {
        undoToggle(sender, _musicToggle);
        return;
    }
    playClick();
    setMusicOn(!gameState().musicOn);
}

void WorkshopToolbar::onSoundPressed(Ref* sender) {
    if (isCovered() || isMoving(ToolbarButton::Map)) {
        undoToggle(sender, _soundToggle);
        return;
    }
    // The click goes first: switching the sound on is silent, switching it off still clicks.
    playClick();
    setEffectsOn(!gameState().effectsOn);
}
