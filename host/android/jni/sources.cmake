# The sources of the game's Android library (libtovanelle.so), in one list for both of its builds:
# the device build (the NDK, host/android/jni/CMakeLists.txt as the top level) and the build for this
# machine's architecture that the embedded-JVM suite loads (tests/android). The engine goes in
# without its desktop pieces (SDL window and sound, fontconfig, the headless EGL platform, screenshots)
# or the browser's (engine/platform/web); libzip is the desktop launcher's only, so it is not needed
# either.
get_filename_component(TOVANELLE_ROOT ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
include(${TOVANELLE_ROOT}/Classes/sources.cmake)
file(GLOB_RECURSE TOVANELLE_ANDROID_SOURCES CONFIGURE_DEPENDS ${TOVANELLE_ROOT}/engine/*.cpp)
file(GLOB_RECURSE TOVANELLE_JNI_PORT_SOURCES CONFIGURE_DEPENDS ${TOVANELLE_ROOT}/Classes/bridge/jni/*.cpp)
list(APPEND TOVANELLE_ANDROID_SOURCES ${TOVANELLE_GAME_SOURCES} ${TOVANELLE_JNI_PORT_SOURCES})
list(FILTER TOVANELLE_ANDROID_SOURCES EXCLUDE REGEX
  "/engine/platform/(desktop|headless|web)/|/engine/platform/Screenshot\\.cpp$|/engine/platform/Platform\\.cpp$|/engine/audio/SdlMixerAudioBackend\\.cpp$|/engine/nodes/FontconfigFontSource\\.cpp$")
list(APPEND TOVANELLE_ANDROID_SOURCES ${TOVANELLE_ROOT}/host/android/jni/main.cpp
  ${TOVANELLE_ROOT}/host/android/jni/AutoplayRun.cpp ${TOVANELLE_ROOT}/autoplay/Autoplay.cpp)
set(TOVANELLE_ANDROID_INCLUDES ${TOVANELLE_ROOT} ${TOVANELLE_ROOT}/Classes ${TOVANELLE_ROOT}/autoplay)

# The library target's own settings (the caller links the dependencies): only the JNI entry points
# are exported, and a symbol left unresolved fails the link.
function(tovanelle_android_library_settings target)
  target_include_directories(${target} PRIVATE ${TOVANELLE_ANDROID_INCLUDES})
  target_compile_definitions(${target} PRIVATE TOVANELLE_ARCHIVE_PASSWORD="${TOVANELLE_ARCHIVE_PASSWORD}")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME tovanelle CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
  # 16 KB pages: phones from Android 15 may use them and load only libraries whose segments are
  # aligned to them (a 4 KB page phone loads these too). CI checks every LOAD segment.
  target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,-z,max-page-size=16384)
endfunction()
