#!/usr/bin/env bash
# Draws the reminder pop-ups, the countdown window, the About box, the reminder editor and the category editor
# under Xvfb into docs/*.png.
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
echo "docs/popup_plain.png, popup_picture.png, popup_drawn.png, popup_late.png, countdown.png, about.png,"
echo "editor_general.png, editor_remind.png, category_editor.png and backup.png written."
