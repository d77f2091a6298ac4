// The pictures each scene's build shows, for the game's state as it stands (the chosen cake, the
// choices made, the music and sound switches): what the scene the player meets next can have prepared
// while the one before it plays, so that its switch neither reads nor decodes nor uploads them. The
// lists are the scenes' "images" in assets/manifest.json (compiled in by Classes/sources.cmake), in
// their order, with the chosen cake's files of the fields they name and the chosen items only. The
// scene-pictures test holds every list to what the scene's build really loads, cake by cake.
#pragma once

#include <string>
#include <vector>

enum class ScenePictures { Splash, MainMenu, CakeSelection, Kitchen, Oven, Decorating, StickerTable, CakeReady };

// The files the scene's build shows (names as the scenes ask for them).
std::vector<std::string> picturesOfScene(ScenePictures scene);

// The text of assets/manifest.json as the build compiled it in.
const char* shippedSceneManifest();

// Prepares the scene's pictures in the background (the engine's texture cache keeps them apart until
// the scene asks for them). A later call replaces the list.
void prepareScene(ScenePictures scene);
