// Ways between scenes that cross folders: the scene a button leads to is made through a replaceable
// factory, so a scene can name its destination before that scene's code exists (and tests can put a
// marker scene there).
#pragma once

#include <functional>
#include <string>

namespace engine {
class Scene;
}

using SceneFactory = std::function<engine::Scene*()>;

// The cake selection, where the main menu's play button leads: start-up registers it (tests may put
// a marker scene there). Null, with an error line, when none is registered or its build failed.
void setCakeSelectionSceneFactory(SceneFactory factory);
engine::Scene* createCakeSelectionScene();

// Leaving a scene by a button: input off until the next scene's build switches it on again, and the
// texture cache emptied (every texture dropped, then those no node holds freed). Sounds still playing
// (the button's own click, a spoken line, the stars) are heard to their ends in the next scene.
void leaveSceneByButton();

// The store link of the more-games buttons: a setting, defaulting to the publisher's store page.
std::string moreGamesLink();
