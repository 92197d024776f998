#!/usr/bin/env bash
# Rewrites every C++ file of the project that scripts/check_format.sh refuses, in place (clang-format -i),
# and names the files it changed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
while IFS= read -r -d '' f; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    clang-format -i "$f"
    echo "formatted $f"
  fi
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
