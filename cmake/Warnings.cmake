# Compiler warnings for the project's own code.
#
# Every target the project defines is compiled with TOVANELLE_WARNING_FLAGS. Third-party headers do
# not warn: they come in through imported targets (pkg-config, GTest, nlohmann_json), whose include
# folders are system include folders, or are added with SYSTEM.
#
# With TOVANELLE_WERROR (scripts/test.sh turns it on in CI) warnings are errors in every file.

option(TOVANELLE_WERROR "Make compiler warnings errors (CI turns it on)" OFF)

# -Wconversion as GCC means it: narrowing of values. Clang's -Wconversion also turns on
# -Wsign-conversion, which GCC leaves out of it for C++; both compilers check the same set here.
set(TOVANELLE_WARNING_FLAGS -Wall -Wextra -Wshadow -Wconversion)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND TOVANELLE_WARNING_FLAGS -Wno-sign-conversion)
endif()

function(_tovanelle_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _tovanelle_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Call once, at the end of the top-level CMakeLists.txt (and of the browser build's): every target
# defined so far gets the flags.
function(tovanelle_apply_warnings)
  _tovanelle_targets_below(${PROJECT_SOURCE_DIR} targets)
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
  endforeach()
endfunction()
