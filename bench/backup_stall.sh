#!/usr/bin/env bash
# The longest stall of the event loop while today's backup of 1,000,000 reminders is made: in steps, as
# start-up makes it, and at once, as start-up made it before and the first tick of a new day makes it.
#   bench/backup_stall.sh [reminders] [--runs N]
# The figure to hold: the stall in steps stays far below 100 ms, the time a window may take to answer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quillon_bench_backup_stall
bench=$(realpath ./build/default/bench/quillon_bench_backup_stall)
work=$(mktemp -d -p "$PWD/build/default")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$bench" "$@"
"$bench" "$@" --at-once
