#!/usr/bin/env bash
# Builds the release configuration and times a first sync of 10,000 reminders and 2,000 contacts with a
# local Radicale, a sync with one change and one with none, with the requests each sent, beside the floor
# of the same items PUT one by one.
#   bench/sync.sh [REMINDERS CONTACTS [--no-floor]]   (default 10000 2000, with the floor)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quillon_bench_sync
exec ./build/default/bench/quillon_bench_sync "$@"
