// The rest of the game's files come down while the player is on the menu (the page fetches them in
// the background). A player quicker than the network reaches the cake selection before they are
// there: this scene stands in for it, the splash picture under the page's progress bar, and replaces
// itself with the selection the frame after the files are unpacked.
#pragma once

#include "engine/Engine.h"

namespace web {

// Whether the rest of the files are unpacked (set by the page's download, on the main thread).
bool restOfFilesReady();
void setRestOfFilesReady();
// Whether the waiting scene is showing: the players' fixed frames hold the game's clock meanwhile (a
// download takes real time, however fast the frames go).
bool waitingForRestOfFiles();

// Where the main menu's play button leads in the browser: the cake selection, or the waiting scene
// while its files are missing.
engine::Scene* cakeSelectionWhenReady();

class WaitingScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    [[nodiscard]] bool init() override;
    void update(float dt) override;

protected:
    WaitingScene() = default;

private:
    bool _leaving = false;
};

} // namespace web
