#!/usr/bin/env bash
# Start-up to the tray being ready and the main window shown, and resident memory after start, of Quillon
# beside a bare Qt 6 window, both measured the same way in the same run under Xvfb. Timing with hyperfine.
# NOTES=<lines> starts Quillon with a note file of that many to-do entries.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target quillon_startup_probe bare_qt_window OrvButton orvregsvr
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# The main window's styled button comes from the control library, as in a set-up installation.
./build/default/orvregsvr -s "$PWD/build/default/libOrvButton.so" >/dev/null
if [ -n "${NOTES:-}" ]; then
  mkdir -p "$XDG_DATA_HOME/Quillon/data"
  for ((i = 1; i <= NOTES; i++)); do printf 'entry %d\r\n' "$i"; done >"$XDG_DATA_HOME/Quillon/data/Note.dat"
fi
unset QT_QPA_PLATFORM
probe=$PWD/build/default/bench/quillon_startup_probe
bare=$PWD/build/default/bench/bare_qt_window
json=$home/hyperfine.json

xvfb-run -a -s "-screen 0 1280x800x24" bash -c "
  '$probe' >/dev/null   # the first start makes the database; the runs below open it
  hyperfine --runs 30 --warmup 3 -N --export-json '$json' \
    --command-name 'Quillon to tray ready and main window shown' '$probe' --command-name 'bare Qt 6 window' '$bare'
  echo
  for i in 1 2 3 4 5; do echo \"Quillon \$('$probe' --rss)\"; echo \"bare    \$('$bare' --rss)\"; done
"
echo
sed -n 's/.*"command": *"\([^"]*\)".*/\1/p; s/.*"median": *\([0-9.e+-]*\).*/  median \1 s/p' "$json"
