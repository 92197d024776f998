#!/usr/bin/env bash
# Builds the release configuration and runs the store benchmarks; extra arguments go to Google Benchmark,
# for example: bench/run.sh --benchmark_filter=BM_DayQuery --benchmark_repetitions=5
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quillon_bench
exec ./build/default/bench/quillon_bench "$@"
