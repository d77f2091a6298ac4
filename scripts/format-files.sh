# shellcheck shell=bash
# The files scripts/format.sh and scripts/check-format.sh cover: every C and C++ source and header the
# repository tracks (all of them the project's own), the clang-format they run and its style (the
# repository's .clang-format, for files outside the repository too).
format_files() {
  git -C "$root" ls-files -z -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' '*.inl' '*.mm'
}
clang_format=""
for candidate in clang-format clang-format-14; do
  if command -v "$candidate" >/dev/null 2>&1; then clang_format=$candidate; break; fi
done
if [ -z "$clang_format" ]; then
  echo "$(basename "$0"): clang-format not found: install the Debian package clang-format (scripts/setup.sh does)" >&2
  exit 1
fi
format_style="--style=file:$root/.clang-format"
