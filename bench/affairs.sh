#!/usr/bin/env bash
# Builds the release configuration and times the My Affairs window over years of data, offscreen; extra
# arguments go to Google Benchmark, for example: bench/affairs.sh --benchmark_repetitions=5
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quillon_bench_affairs
exec ./build/default/bench/quillon_bench_affairs "$@"
