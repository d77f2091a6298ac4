# Compiles the real Java host (host/android/src) against the compile-only stand-ins of the Android SDK
# and the host's libraries (sdk-stubs/) and Debian's zip4j: cmake -DJAVAC=... -DSTUBS=... -DHOST=...
# -DZIP4J=... -DOUT=... -P compile_host.cmake. Fails on any error or warning.
file(REMOVE_RECURSE ${OUT})
file(GLOB_RECURSE stub_sources ${STUBS}/*.java)
file(GLOB_RECURSE host_sources ${HOST}/*.java)
execute_process(COMMAND ${JAVAC} --release 11 -d ${OUT}/stubs ${stub_sources} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the SDK stand-ins do not compile")
endif()
execute_process(COMMAND ${JAVAC} --release 11 -Xlint:all -Werror -cp ${OUT}/stubs:${ZIP4J} -d ${OUT}/host
                ${host_sources} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the Java host does not compile against the SDK's signatures")
endif()
list(LENGTH host_sources count)
message(STATUS "${count} Java sources of the host compiled")
