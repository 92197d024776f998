#!/usr/bin/env bash
# Cold start of Quillon to an idle event loop, timed with hyperfine.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quillon_startup_probe
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
probe=./build/default/bench/quillon_startup_probe
json=$home/hyperfine.json
median() { sed -n 's/.*"median": *\([0-9.e+-]*\).*/\1/p' "$json" | head -n 1 | awk '{printf "%.1f ms", $1 * 1000}'; }
# First start: creates the folder, the database and its tables. Later starts open what is there.
hyperfine --runs 15 --prepare "rm -rf $home/data $home/config" --command-name "first start" "$probe" \
          --export-json "$json"
echo "first start, median: $(median)"
hyperfine --runs 30 --warmup 3 --command-name "start" "$probe" --export-json "$json"
echo "start, median: $(median)"
