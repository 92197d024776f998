#!/usr/bin/env bash
# Fails when clang-format would change a C++ file of the project; names the files.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bad=()
while IFS= read -r -d '' f; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
if [ ${#bad[@]} -gt 0 ]; then
  echo "clang-format would change these files (run: clang-format -i <file>):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
