# Compiler warnings for the project's own code.
#
# Every target the project defines is compiled with TOVANELLE_WARNING_FLAGS. Third-party headers do
# not warn: they come in through imported targets (pkg-config, GTest, nlohmann_json), whose include
# folders are system include folders, or are added with SYSTEM.
#
# With TOVANELLE_WERROR (scripts/test.sh turns it on in CI) warnings are errors, except in the files
# of the game layer (TOVANELLE_GAME_LAYER_FOLDERS), which keep the warnings but not the error until
# TOVANELLE_WERROR_GAME_LAYER is switched on. The rule goes by where a source file lives, not by the
# target that compiles it, so a game file built into another target (a test, the Android library)
# is treated the same everywhere.

option(TOVANELLE_WERROR "Make compiler warnings errors (CI turns it on)" OFF)
option(TOVANELLE_WERROR_GAME_LAYER
       "With TOVANELLE_WERROR, make warnings errors in the game layer too (Classes/, autoplay/, the scene suites)" ON)

# -Wconversion as GCC means it: narrowing of values. Clang's -Wconversion also turns on
# -Wsign-conversion, which GCC leaves out of it for C++; both compilers check the same set here.
set(TOVANELLE_WARNING_FLAGS -Wall -Wextra -Wshadow -Wconversion)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND TOVANELLE_WARNING_FLAGS -Wno-sign-conversion)
endif()

# The game layer: being redesigned, and edited by several people at once.
set(TOVANELLE_GAME_LAYER_FOLDERS
    Classes autoplay
    tests/decor tests/game tests/kitchen tests/oven tests/selection tests/sticker tests/toolbar
    tests/autoplay tests/snapshot)

function(_tovanelle_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _tovanelle_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The repository's root, for the browser build's project (host/web) as for the top-level one.
get_filename_component(TOVANELLE_REPOSITORY_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

function(_tovanelle_in_game_layer path out)
  file(RELATIVE_PATH rel ${TOVANELLE_REPOSITORY_ROOT} ${path})
  set(${out} FALSE PARENT_SCOPE)
  foreach(folder IN LISTS TOVANELLE_GAME_LAYER_FOLDERS)
    if(rel STREQUAL folder OR rel MATCHES "^${folder}/")
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Call once, at the end of the top-level CMakeLists.txt (and of the browser build's): every target
# defined so far gets the flags.
function(tovanelle_apply_warnings)
  _tovanelle_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(game_werror OFF)
  if(TOVANELLE_WERROR AND TOVANELLE_WERROR_GAME_LAYER)
    set(game_werror ON)
  endif()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(imported ${target} IMPORTED)
    if(imported)
      continue()
    endif()
    target_compile_options(${target} PRIVATE ${TOVANELLE_WARNING_FLAGS})
    if(NOT TOVANELLE_WERROR)
      continue()
    endif()
    target_compile_options(${target} PRIVATE -Werror)
    if(game_werror)
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(src IN LISTS sources)
      if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(c|cc|cpp|cxx)$")
        continue()
      endif()
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${source_dir})
      _tovanelle_in_game_layer(${path} game)
      if(game)
        # Source options come after the target's on the command line, so this undoes -Werror.
        set_property(SOURCE ${path} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Wno-error)
      endif()
    endforeach()
  endforeach()
endfunction()
