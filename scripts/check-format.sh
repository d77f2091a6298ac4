#!/usr/bin/env bash
# Checks that the project's C and C++ files are laid out as .clang-format says, without changing them
# (clang-format --dry-run -Werror): lists every file clang-format would change and exits 1 if there
# is one (scripts/format.sh fixes them).
#
#   scripts/check-format.sh [FILE...]     all tracked sources and headers, or only the given files
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/format-files.sh"
cd "$root"
list() { if [ $# -gt 0 ]; then printf '%s\0' "$@"; else format_files; fi; }
total=$(list "$@" | tr -cd '\0' | wc -c)
# One clang-format a file, several at once; each prints the name of a file it would change.
bad=$(list "$@" | xargs -0 -r -n 1 -P "${JOBS:-4}" sh -c \
  '"$0" --dry-run -Werror "$1" "$2" >/dev/null 2>&1 || echo "$2"' "$clang_format" "$format_style" | sort)
count=0
if [ -n "$bad" ]; then
  count=$(printf '%s\n' "$bad" | wc -l)
  printf '%s\n' "$bad" | sed 's/^/not formatted: /'
fi
echo "check-format: $count of $total files differ from .clang-format (scripts/format.sh fixes them)"
[ "$count" -eq 0 ]
