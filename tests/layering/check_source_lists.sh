#!/usr/bin/env bash
# Every target lists its files by name (no glob), so a file that no CMakeLists.txt names is not built or
# not seen by clang-tidy: each source and header under the given folders must be named in the
# CMakeLists.txt of its folder or of a folder above it (as its name or its path from there; a test's
# source also by its test's name, for a loop that adds ${test}.cpp).
# Usage: check_source_lists.sh <project folder> <folder>...
set -uo pipefail
root=${1:?project folder}
shift
missing=$(cd "$root" && find "$@" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.ui' \) | sort |
  while read -r file; do
    dir=${file%/*}
    name=${file##*/}
    [[ $name == test_*.cpp ]] && name="${name%.cpp}(\.cpp)?"
    found=
    while :; do
      if [ -f "$dir/CMakeLists.txt" ] && grep -qE "(^|[[:space:]/(])${file#"$dir"/}([[:space:])]|$)|(^|[[:space:]/(])$name([[:space:])]|$)" "$dir/CMakeLists.txt"; then
        found=1
        break
      fi
      [[ $dir == */* ]] || break
      dir=${dir%/*}
    done
    [ -z "$found" ] && echo "$file"
  done)
if [ -n "$missing" ]; then
  echo "Files that no CMakeLists.txt names:"
  echo "$missing" | sed 's/^/  /'
  exit 1
fi
echo "source lists: complete"
