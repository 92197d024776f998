#!/usr/bin/env bash
# Draws the reminder pop-ups, the countdown window, the About box, the reminder and category editors, the main
# window at a first start, the memo, the settings dialog, the password prompt, the My Affairs window, the task
# editor, the schedule grid, the contact windows and the contact search under Xvfb into docs/*.png.
# The backup window "备份与恢复" is drawn with a day backed up twice and a restore that can be undone.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quillon_shots OrvButton orvregsvr
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
./build/default/orvregsvr -s "$PWD/build/default/libOrvButton.so"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x800x24" ./build/default/quillon_shots docs
echo "Pictures of the windows written to docs/."
