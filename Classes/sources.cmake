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

# A data file compiled in as text: `function` (declared in `header`) returns the file's whole text,
# held in a raw string that `delimiter` closes. Changing the file configures and rebuilds.
function(tovanelle_compile_in_text file delimiter header function output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TOVANELLE_GAME_ROOT}/${file})
  file(READ ${TOVANELLE_GAME_ROOT}/${file} TEXT)
  if(TEXT MATCHES "\\)${delimiter}\"")
    message(FATAL_ERROR "${file} holds the text )${delimiter}\" that ends its C++ string")
  endif()
  set(FILE ${file})
  set(HEADER ${header})
  set(FUNCTION ${function})
  set(DELIMITER ${delimiter})
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/${output} @ONLY CONTENT [=[
// Made by the build from @FILE@: edit that file, never this one.
#include "@HEADER@"

const char* @FUNCTION@() {
    return R"@DELIMITER@(@TEXT@)@DELIMITER@";
}
]=])
  set(TOVANELLE_GAME_SOURCES ${TOVANELLE_GAME_SOURCES} ${CMAKE_CURRENT_BINARY_DIR}/generated/${output} PARENT_SCOPE)
endfunction()

# The cake catalogue's data.
tovanelle_compile_in_text(assets/cakes.json cakes cakes/Cakes.h shippedCakeData CakeData.cpp)
# The scenes' file lists: the pictures the game prepares for each scene are read from them
# (toolkit/ScenePictures.h).
tovanelle_compile_in_text(assets/manifest.json manifest toolkit/ScenePictures.h shippedSceneManifest SceneManifest.cpp)
