// The pictures each scene's build shows, for the game's state as it stands (the chosen cake, the
// choices made, the music and sound switches): what the scene the player meets next can have prepared
// while the one before it plays, so that its switch neither reads nor decodes nor uploads them. The
// scene-pictures test holds every list to what the scene's build really loads, cake by cake.
#pragma once

#include <string>
#include <vector>

enum class ScenePictures { Splash, MainMenu, CakeSelection, Kitchen, Oven, Decorating, StickerTable, CakeReady };

// The files the scene's build shows (names as the scenes ask for them).
std::vector<std::string> picturesOfScene(ScenePictures scene);

// Prepares the scene's pictures in the background (the engine's texture cache keeps them apart until
// the scene asks for them). A later call replaces the list.
void prepareScene(ScenePictures scene);
