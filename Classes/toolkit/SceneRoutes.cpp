/*
 * Holds the replaceable way to the cake selection, the clean-up on leaving a scene, and the store
 * link; the factory has to be set before the scene is asked for.
 */
#include "toolkit/SceneRoutes.h"

#include "engine/Engine.h"

namespace {
SceneFactory& cakeSelectionFactory() {
    static SceneFactory factory;
    return factory;
}
} // namespace

void setCakeSelectionSceneFactory(SceneFactory factory) { cakeSelectionFactory() = std::move(factory); }

engine::Scene* createCakeSelectionScene() {
    const SceneFactory& factory = cakeSelectionFactory();
    // Calling an empty std::function throws, so a missing registration is turned into a logged
    // null here.
    if (!factory) {
        engine::logError("%s", "SceneRoutes: no cake selection is registered");
        return nullptr;
    }
    return factory();
}

void leaveSceneByButton() {
    engine::Director::getInstance().getEventDispatcher().setEnabled(false);
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    cache.removeAllTextures();
    cache.removeUnusedTextures();
}

std::string moreGamesLink() {
    return engine::Settings::getInstance().getStringForKey("MoreGamesLink", "market://search?q=pub:Quorvane");
}
