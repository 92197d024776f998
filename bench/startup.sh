#!/usr/bin/env bash
# Start-up of the real Quillon (release build) beside the floor program (bench/floor_window.cpp: a main
# window with eleven text buttons, a line of Chinese text and a tray icon), in one run and alternating
# order, under Xvfb with a session bus, a tray host (bench/tray_host.cpp, a StatusNotifierWatcher) and a
# window manager (matchbox), which maximises both main windows as a desktop does.
# Quillon starts with a fresh home, again (a later start), with 100,000 reminders, 10,000 tasks and 10,000
# contacts, and in the tray (setting Min=1). For each: time to the main window mapped and to its first
# complete paint (or to the tray icon shown), resident memory and shared objects mapped after start, and
# wake-ups in 20 idle seconds; medians, with the load average (bench/startup_driver.py says how each is taken).
#   bench/startup.sh [--rounds N] [--idle-rounds N] [--compare OTHER_QUILLON]...
# --compare starts another build's Quillon (for example one built from an earlier commit) in the same rounds,
# named by its folder (/tmp/before/Quillon: "before"); give it again for more builds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
driver=()
while (($#)); do
    case $1 in
    --compare)
        [[ -x ${2-} ]] || { echo "not a program: ${2-}" >&2; exit 2; }
        driver+=(--quillon "$(basename "$(dirname "$(realpath "$2")")")=$(realpath "$2")")
        shift 2
        ;;
    --rounds | --idle-rounds)
        driver+=("$1" "$2")
        shift 2
        ;;
    *)
        echo "usage: $0 [--rounds N] [--idle-rounds N] [--compare OTHER_QUILLON]" >&2
        exit 2
        ;;
    esac
done
./scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target Quillon OrvButton orvregsvr quillon_floor_window quillon_tray_host \
    quillon_bench_fill
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 0700 "$work/runtime"
build=$PWD/build/default
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=$work/runtime
xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- python3 bench/startup_driver.py \
    --floor "$build/bench/quillon_floor_window" --tray-host "$build/bench/quillon_tray_host" \
    --window-manager "matchbox-window-manager -use_titlebar no" \
    --fill "$build/bench/quillon_bench_fill" --registry "$build/orvregsvr=$build/libOrvButton.so" \
    --work "$work" --quillon "Quillon=$build/Quillon" "${driver[@]}"
