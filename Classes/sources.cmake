# The game's sources, in one list for every build: the desktop library (Classes/CMakeLists.txt), the
# browser build (host/web) and the Android library (host/android/jni/sources.cmake).
#
#   TOVANELLE_GAME_SOURCES   every scene, the toolkit, the shell, the host bridge (less its JNI port,
#                            which only an Android build takes), the cake catalogue's data and the
#                            scenes' file lists
#
# The cake catalogue's data is assets/cakes.json, compiled in as text (into the including build's own
# binary folder): changing the file configures and rebuilds.
get_filename_component(TOVANELLE_GAME_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
file(GLOB_RECURSE TOVANELLE_GAME_SOURCES CONFIGURE_DEPENDS ${TOVANELLE_GAME_ROOT}/Classes/*.cpp)
list(FILTER TOVANELLE_GAME_SOURCES EXCLUDE REGEX "/bridge/jni/")

set(TOVANELLE_CAKES_JSON ${TOVANELLE_GAME_ROOT}/assets/cakes.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TOVANELLE_CAKES_JSON})
file(READ ${TOVANELLE_CAKES_JSON} TOVANELLE_CAKES_TEXT)
if(TOVANELLE_CAKES_TEXT MATCHES "\\)cakes\"")
  message(FATAL_ERROR "assets/cakes.json holds the text )cakes\" that ends its C++ string")
endif()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/CakeData.cpp @ONLY CONTENT [=[
// Made by the build from assets/cakes.json: edit that file, never this one.
#include "cakes/Cakes.h"

const char* shippedCakeData() {
    return R"cakes(@TOVANELLE_CAKES_TEXT@)cakes";
}
]=])
list(APPEND TOVANELLE_GAME_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/generated/CakeData.cpp)

# The scenes' file lists are assets/manifest.json, compiled in the same way: the pictures the game
# prepares for each scene are read from it (toolkit/ScenePictures.h).
set(TOVANELLE_MANIFEST_JSON ${TOVANELLE_GAME_ROOT}/assets/manifest.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TOVANELLE_MANIFEST_JSON})
file(READ ${TOVANELLE_MANIFEST_JSON} TOVANELLE_MANIFEST_TEXT)
if(TOVANELLE_MANIFEST_TEXT MATCHES "\\)manifest\"")
  message(FATAL_ERROR "assets/manifest.json holds the text )manifest\" that ends its C++ string")
endif()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/SceneManifest.cpp @ONLY CONTENT [=[
// Made by the build from assets/manifest.json: edit that file, never this one.
#include "toolkit/ScenePictures.h"

const char* shippedSceneManifest() {
    return R"manifest(@TOVANELLE_MANIFEST_TEXT@)manifest";
}
]=])
list(APPEND TOVANELLE_GAME_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/generated/SceneManifest.cpp)
