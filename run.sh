#!/usr/bin/env bash
# Installs what is missing, builds Quillon and starts it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/setup.sh
cmake --preset default >/dev/null
# The program and its control library only: the benchmarks and the picture tools build when their scripts run.
cmake --build --preset program
# Quillon creates its buttons from the OrvButton library, found through the per-user component registry.
./build/default/orvregsvr -s "$PWD/build/default/libOrvButton.so"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: Quillon runs offscreen (stop it with Ctrl+C)."
  export QT_QPA_PLATFORM=offscreen
fi
exec ./build/default/Quillon "$@"
