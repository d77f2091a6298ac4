# The device build's dependencies, built from pinned sources: every version and hash in this one
# place. They are the very releases the desktop build uses (Debian 12's), fetched as Debian's
# original upstream tarballs from its archive, each checked against the SHA-256 in Debian's source
# package. zlib, GLESv2 and liblog come with the NDK.
include(FetchContent)
set(TOVANELLE_DEPS_MIRROR "https://deb.debian.org/debian/pool/main" CACHE STRING
    "Where the pinned source tarballs are fetched from (a copy of Debian's pool, e.g. snapshot.debian.org)")

set(TOVANELLE_LIBPNG_VERSION 1.6.39)
set(TOVANELLE_LIBPNG_URL ${TOVANELLE_DEPS_MIRROR}/libp/libpng1.6/libpng1.6_1.6.39.orig.tar.gz)
set(TOVANELLE_LIBPNG_SHA256 a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441)

set(TOVANELLE_LIBJPEG_VERSION 2.1.5) # libjpeg-turbo
set(TOVANELLE_LIBJPEG_URL ${TOVANELLE_DEPS_MIRROR}/libj/libjpeg-turbo/libjpeg-turbo_2.1.5.orig.tar.gz)
set(TOVANELLE_LIBJPEG_SHA256 254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c)

set(TOVANELLE_FREETYPE_VERSION 2.12.1)
set(TOVANELLE_FREETYPE_URL ${TOVANELLE_DEPS_MIRROR}/f/freetype/freetype_2.12.1+dfsg.orig.tar.xz)
set(TOVANELLE_FREETYPE_SHA256 7dedb6b9adf331559daea614a83b8de42a753e685ec8e1c4bdb4529eb880b0d1)

set(TOVANELLE_TINYXML2_VERSION 9.0.0)
set(TOVANELLE_TINYXML2_URL ${TOVANELLE_DEPS_MIRROR}/t/tinyxml2/tinyxml2_9.0.0+dfsg.orig.tar.xz)
set(TOVANELLE_TINYXML2_SHA256 96510f47a5db537f70dff3e83dd71fd2180cbba4aa76c589a549467e7f34bc9b)

set(TOVANELLE_NLOHMANN_JSON_VERSION 3.11.2)
set(TOVANELLE_NLOHMANN_JSON_URL ${TOVANELLE_DEPS_MIRROR}/n/nlohmann-json3/nlohmann-json3_3.11.2.orig.tar.gz)
set(TOVANELLE_NLOHMANN_JSON_SHA256 d69f9deb6a75e2580465c6c4c5111b89c4dc2fa94e3a85fcd2ffcd9a143d9273)

foreach(dep LIBPNG LIBJPEG FREETYPE TINYXML2 NLOHMANN_JSON)
  string(TOLOWER ${dep} name)
  FetchContent_Declare(${name} URL ${TOVANELLE_${dep}_URL} URL_HASH SHA256=${TOVANELLE_${dep}_SHA256}
                       DOWNLOAD_EXTRACT_TIMESTAMP TRUE)
endforeach()

# Static libraries, position-independent, inside libtovanelle.so; no tools, tests or extra codecs.
set(BUILD_SHARED_LIBS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
find_package(ZLIB REQUIRED) # the NDK's

set(PNG_SHARED OFF CACHE BOOL "" FORCE)
set(PNG_STATIC ON CACHE BOOL "" FORCE)
set(PNG_TESTS OFF CACHE BOOL "" FORCE)
set(PNG_EXECUTABLES OFF CACHE BOOL "" FORCE)
set(SKIP_INSTALL_ALL ON CACHE BOOL "" FORCE)

set(ENABLE_SHARED OFF CACHE BOOL "" FORCE)
set(ENABLE_STATIC ON CACHE BOOL "" FORCE)
set(WITH_TURBOJPEG OFF CACHE BOOL "" FORCE)
set(WITH_SIMD OFF CACHE BOOL "" FORCE) # no assembler needed; the game decodes few JPEGs
# libjpeg-turbo's own install-folder code leaves its documentation folder empty as a subproject.
set(CMAKE_INSTALL_DOCDIR share/doc CACHE PATH "" FORCE)

set(FT_DISABLE_HARFBUZZ ON CACHE BOOL "" FORCE)
set(FT_DISABLE_BROTLI ON CACHE BOOL "" FORCE)
set(FT_DISABLE_BZIP2 ON CACHE BOOL "" FORCE)
set(FT_DISABLE_PNG ON CACHE BOOL "" FORCE)
set(FT_REQUIRE_ZLIB ON CACHE BOOL "" FORCE)

set(tinyxml2_BUILD_TESTING OFF CACHE BOOL "" FORCE)
set(JSON_BuildTests OFF CACHE BOOL "" FORCE)
set(JSON_Install OFF CACHE BOOL "" FORCE)

FetchContent_MakeAvailable(libpng libjpeg freetype tinyxml2 nlohmann_json)

add_library(tovanelle_deps INTERFACE)
target_include_directories(tovanelle_deps INTERFACE ${libpng_SOURCE_DIR} ${libpng_BINARY_DIR}
                           ${libjpeg_SOURCE_DIR} ${libjpeg_BINARY_DIR})
target_link_libraries(tovanelle_deps INTERFACE png_static jpeg-static freetype tinyxml2
                      nlohmann_json::nlohmann_json ZLIB::ZLIB)
