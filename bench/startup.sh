#!/usr/bin/env bash
# Cold start of Quillon to an idle event loop, timed with hyperfine: with a fresh folder, with an empty
# database, and with 100,000 reminders and 10,000 contacts.
#   bench/startup.sh [--compare OTHER_PROBE]
# --compare times another build's quillon_startup_probe (for example one built from an earlier commit)
# beside this one, on the same folders in the same run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
other=
if [[ ${1-} == --compare ]]; then
    other=$(realpath "$2")
    [[ -x $other ]] || { echo "not a program: $2" >&2; exit 2; }
fi
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quillon_startup_probe quillon_bench_fill
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
probe=$(realpath ./build/default/bench/quillon_startup_probe)
json=$home/hyperfine.json
# The median of each command of the last run, in the order they were given.
medians() { sed -n 's/.*"median": *\([0-9.e+-]*\).*/\1/p' "$json" | awk '{printf "%.1f ms  ", $1 * 1000} END {print ""}'; }
# Times this probe, and the other one when there is one, under one name; the rest goes to hyperfine.
run() {
    local name=$1
    shift
    local commands=(--command-name "$name" "$probe")
    [[ -z $other ]] || commands+=(--command-name "$name (compared)" "$other")
    hyperfine "$@" "${commands[@]}" --export-json "$json"
}

# First start: creates the folder, the database and its tables. Later starts open what is there.
run "first start" --runs 15 --prepare "rm -rf $home/data $home/config"
echo "first start, median: $(medians)"
run "start" --runs 30 --warmup 3
echo "start, median: $(medians)"

# At scale. The warm-up starts make the day's backup, which later starts that day leave alone.
rm -rf "$home/data" "$home/config"
./build/default/bench/quillon_bench_fill 100000 10000
run "start, 100000 reminders and 10000 contacts" --runs 30 --warmup 3
echo "start with 100,000 reminders and 10,000 contacts, median: $(medians)"
