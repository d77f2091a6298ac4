#!/bin/sh
# The archive follows Resources/: a file added is packed at the next build, a file removed leaves the
# archive at the next build, and a build with nothing changed packs nothing.
#   test_archive_follows_resources.sh REPOSITORY SCRATCH
set -u
root=$1
scratch=$2
. "$root/tests/harness/prerequisites.sh"
require_command zipinfo "zipinfo (package unzip)"
require_command ninja "ninja (package ninja-build)"
rm -rf "$scratch" && mkdir -p "$scratch/res"
fail() { echo "FAIL: $*"; exit 1; }
names() { zipinfo -1 "$scratch/build/package/resources.zip" | sort | tr '\n' ' '; }

printf 'splash' >"$scratch/res/splash_screen_android.png"
printf 'one' >"$scratch/res/one.txt"
printf 'two' >"$scratch/res/two.txt"
cmake -S "$root/tests/assets/archive_project" -B "$scratch/build" -G Ninja \
  -DTOVANELLE_REPOSITORY="$root" -DTOVANELLE_RESOURCES_DIR="$scratch/res" >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log"; fail "configure"; }
build() { cmake --build "$scratch/build" >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; fail "build"; }; }

build
[ "$(names)" = "one.txt two.txt " ] || fail "first build packed: $(names)"
build
grep -q "Packing the resource archive" "$scratch/build.log" && fail "a build with nothing changed packed again"

printf 'three' >"$scratch/res/three.txt"
build
[ "$(names)" = "one.txt three.txt two.txt " ] || fail "after adding three.txt: $(names)"

rm "$scratch/res/two.txt"
build
[ "$(names)" = "one.txt three.txt " ] || fail "after removing two.txt the archive holds: $(names)"
echo "archive follows resources: ok"
