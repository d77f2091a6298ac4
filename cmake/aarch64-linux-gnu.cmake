# Cross-builds for 64-bit ARM (the phones' processor) with Debian's cross compiler and the arm64
# -dev packages (scripts/packages-arm64.txt; `dpkg --add-architecture arm64` first). Programs built
# here run under qemu-user: the build's own tools (the archive packer) and the tests alike.
#
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The programs run on the arm64 root of this machine's multiarch packages (-L /), never on the cross
# compiler's own copy of glibc in /usr/aarch64-linux-gnu: with that prefix qemu starts the program with
# the cross package's dynamic loader while the loader itself, through ld.so.cache, picks libc.so.6
# from the arm64 libc6 package, a different build of the same release. The two halves of glibc share
# private state whose layout differs between builds, and the first pthread_create spins for ever on
# a lock there (any program that starts a thread, Mesa's llvmpipe included). Linking against the
# cross copy is fine: only the running program must have one glibc.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config answers for arm64 (and the architecture-free .pc files, nlohmann-json's among them).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
