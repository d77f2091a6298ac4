#!/usr/bin/env bash
# Formats the project's C and C++ files in place with .clang-format (clang-format 14, as Debian 12
# ships it: another version may lay some lines out differently).
#
#   scripts/format.sh [FILE...]     all tracked sources and headers, or only the given files
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/format-files.sh"
cd "$root"
if [ $# -gt 0 ]; then
  "$clang_format" -i "$format_style" "$@"
else
  format_files | xargs -0 -r -n 20 "$clang_format" -i "$format_style"
fi
