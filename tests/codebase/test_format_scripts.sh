#!/bin/sh
# scripts/check-format.sh names a file that differs from .clang-format and fails, and passes it once
# scripts/format.sh has laid it out; neither touches a file it is not given.
#   test_format_scripts.sh REPOSITORY SCRATCH
set -u
root=$1
scratch=$2
. "$root/tests/harness/prerequisites.sh"
require_command clang-format "clang-format (package clang-format)"
rm -rf "$scratch" && mkdir -p "$scratch"
fail() { echo "FAIL: $*"; exit 1; }

printf 'int  main( ) {\n  return 0 ;}\n' >"$scratch/bad.cpp"
cp "$scratch/bad.cpp" "$scratch/bad.orig"
printf 'int main() {\n    return 0;\n}\n' >"$scratch/good.cpp"
clang-format --style="file:$root/.clang-format" -i "$scratch/good.cpp"
cp "$scratch/good.cpp" "$scratch/good.orig"

out=$("$root/scripts/check-format.sh" "$scratch/bad.cpp" "$scratch/good.cpp") && fail "a misformatted file passed: $out"
echo "$out" | grep -qx "not formatted: $scratch/bad.cpp" || fail "the misformatted file is not named: $out"
echo "$out" | grep -q "good.cpp" && fail "a formatted file is named: $out"
echo "$out" | grep -q "check-format: 1 of 2 files differ" || fail "wrong count: $out"

"$root/scripts/format.sh" "$scratch/bad.cpp" || fail "format.sh failed"
out=$("$root/scripts/check-format.sh" "$scratch/bad.cpp" "$scratch/good.cpp") || fail "still misformatted: $out"
cmp -s "$scratch/good.cpp" "$scratch/good.orig" || fail "format.sh changed a file it was not given"
cmp -s "$scratch/bad.cpp" "$scratch/bad.orig" && fail "format.sh left the misformatted file as it was"
echo "format scripts: ok"
