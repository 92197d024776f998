#!/usr/bin/env bash
# clang-tidy over every source file of the program and its tools (src/, tools/) with the checks of
# .clang-tidy, in parallel, on the compile commands of the asan build (configured here when missing). Fails
# on any finding. The tests are left out for CI's time; they run under ASan and UBSan instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
[ -f build/asan/compile_commands.json ] || cmake --preset asan >/dev/null
# The generated Qt files (moc, rcc) lie under build/ and are left out by the path.
run-clang-tidy -p build/asan -quiet -j "$(nproc)" "^$PWD/(src|tools)/" >build/asan/clang-tidy.log 2>&1 || {
  grep -E '(warning|error):' build/asan/clang-tidy.log | sort -u
  echo "clang-tidy found the problems above (the whole output is in build/asan/clang-tidy.log)."
  exit 1
}
echo "clang-tidy: no findings"
