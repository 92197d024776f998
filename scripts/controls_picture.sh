#!/usr/bin/env bash
# Draws the three OrvButton controls in their looks under Xvfb into docs/controls.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target orvshot
mkdir -p docs
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x800x24" ./build/default/orvshot docs/controls.png
echo "docs/controls.png written."
