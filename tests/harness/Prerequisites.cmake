# What a test suite needs at configure time (a JDK, an X server, a compiler), and the registration of
# script tests, under the same rules as Prerequisites.h: on a developer's machine a missing
# prerequisite leaves the suite out with a warning naming it; in CI (the environment variable CI set
# to anything but "", "0", "false" or "no") configuration fails, naming it, since CI installs every
# package of scripts/packages.txt.

# tovanelle_in_ci(<var>): <var> is TRUE when configuring in CI.
function(tovanelle_in_ci var)
  string(TOLOWER "$ENV{CI}" ci)
  if(ci STREQUAL "" OR ci STREQUAL "0" OR ci STREQUAL "false" OR ci STREQUAL "no")
    set(${var} FALSE PARENT_SCOPE)
  else()
    set(${var} TRUE PARENT_SCOPE)
  endif()
endfunction()

# tovanelle_missing_prerequisite(<what> <left-out>): call it, then return(), where a suite cannot be
# built. <left-out> names the tests that are left out.
function(tovanelle_missing_prerequisite what left_out)
  tovanelle_in_ci(ci)
  if(ci)
    message(FATAL_ERROR "missing prerequisite: ${what}, needed by ${left_out} (CI installs every package "
                        "of scripts/packages.txt: this is a broken set-up)")
  endif()
  message(WARNING "missing prerequisite: ${what}: ${left_out} left out (CI would fail here)")
endfunction()

# tovanelle_script_test(NAME <name> COMMAND <command>... [PROPERTIES <prop> <value>...]): add_test
# for a script that reports a missing prerequisite with exit code 77 (prerequisites.sh, .py, .mjs).
function(tovanelle_script_test)
  cmake_parse_arguments(arg "" "NAME" "COMMAND;PROPERTIES" ${ARGN})
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
  set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE 77 ${arg_PROPERTIES})
endfunction()
