#!/usr/bin/env python3
"""Start-up of Quillon beside the floor program, in one run and alternating order (bench/startup.sh runs it
under Xvfb and a session bus, with bench/tray_host as the tray and a window manager).

The window manager matters: without one no window is maximised, and each keeps the size Qt gives it by
default (the floor 479x100, Quillon two thirds of the screen), so the two would paint and hold backing
stores of different sizes; a user's desktop maximises both.

Each start is timed from just before the process is made to the probe's lines on standard error
(QUILLON_STARTUP_PROBE, src/main/StartupProbe.cpp): the main window mapped, then its first complete paint;
a start in the tray is timed to the tray host having the icon's properties. One second after the paint the
resident memory (VmRSS) and the shared objects mapped (distinct .so files in /proc/PID/maps) are read; in
the rounds that measure idleness, the context switches of every thread of the process (voluntary and not)
are counted over the next 20 seconds: each is the process waking up. Then it is ended with SIGTERM.
"""
import argparse
import os
import queue
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time


def now_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def shared_objects(pid):
    names = set()
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            parts = line.split(maxsplit=5)
            if len(parts) == 6 and ".so" in os.path.basename(parts[5]):
                names.add(parts[5].strip())
    return len(names)


def switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


class TrayHost:
    def __init__(self, program):
        self.process = subprocess.Popen([program], stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        if self.process.stdout.readline().strip() != "tray-host ready":
            sys.exit("the tray host did not start")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.split())

    def drain(self):
        while not self.lines.empty():
            self.lines.get_nowait()

    def shown(self, timeout):
        try:
            words = self.lines.get(timeout=timeout)
        except queue.Empty:
            return None
        return int(words[1]) if words and words[0] == "tray-shown" else None


def start_window_manager(command):
    """Starts the window manager and waits until it announces itself on the root window."""
    manager = subprocess.Popen(command.split(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True)
        if "window id" in probe.stdout:
            return manager
        if manager.poll() is not None:
            break
        time.sleep(0.02)
    sys.exit(f"the window manager did not start: {command}")


def end(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def start_once(variant, tray, idle, settle=1):
    """One start; a dict of its figures, in milliseconds, MB and counts."""
    if variant.get("prepare"):
        variant["prepare"]()
    env = dict(os.environ, QUILLON_STARTUP_PROBE="1", **variant["env"])
    tray.drain()
    begin = now_ns()
    process = subprocess.Popen(variant["command"], env=env, stderr=subprocess.PIPE, text=True)
    figures = {}
    if variant["tray_only"]:
        shown = tray.shown(timeout=60)
        if shown is None:
            end(process)
            sys.exit(f"{variant['name']}: no tray icon within 60 s")
        figures["tray"] = (shown - begin) / 1e6
    else:
        for line in process.stderr:
            words = line.split()
            if len(words) == 3 and words[0] == "startup-probe":
                figures[words[1]] = (int(words[2]) - begin) / 1e6
                if words[1] == "painted":
                    break
        if "painted" not in figures:
            sys.exit(f"{variant['name']}: ended before its first paint (exit {process.wait()})")
        threading.Thread(target=lambda: process.stderr.read(), daemon=True).start()
    time.sleep(settle)
    figures["rss"] = rss_kb(process.pid) / 1024
    figures["so"] = shared_objects(process.pid)
    if idle:
        before = switches(process.pid)
        time.sleep(20)
        figures["wakeups"] = switches(process.pid) - before
    end(process)
    return figures


def loadavg():
    with open("/proc/loadavg") as load:
        return " ".join(load.read().split()[:3])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--floor", required=True)
    parser.add_argument("--quillon", required=True, action="append", help="NAME=PROGRAM, one or more")
    parser.add_argument("--tray-host", required=True)
    parser.add_argument("--window-manager", required=True, help="its command line")
    parser.add_argument("--fill", required=True)
    parser.add_argument("--registry", required=True, help="orvregsvr and the control library")
    parser.add_argument("--work", required=True)
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--idle-rounds", type=int, default=3)
    args = parser.parse_args()

    manager = start_window_manager(args.window_manager)
    tray = TrayHost(args.tray_host)
    registrar, library = args.registry.split("=", 1)

    def home(name):
        root = os.path.join(args.work, name)
        env = {"HOME": root, "XDG_DATA_HOME": root + "/data", "XDG_CONFIG_HOME": root + "/config"}
        os.makedirs(root + "/config", exist_ok=True)
        # The control library is registered as an installation leaves it.
        subprocess.run([registrar, "-s", library], env=dict(os.environ, **env), check=True,
                       stdout=subprocess.DEVNULL)
        return env

    def clean(env):
        return lambda: (shutil.rmtree(env["XDG_DATA_HOME"], ignore_errors=True),
                        shutil.rmtree(env["XDG_CONFIG_HOME"] + "/Quillon", ignore_errors=True))

    variants = [{"name": "floor", "command": [args.floor], "env": {}, "tray_only": False},
                {"name": "floor tray only", "command": [args.floor, "--tray-only"], "env": {},
                 "tray_only": True}]
    for given in args.quillon:
        label, program = given.split("=", 1)
        fresh = home(label + "-fresh")
        later = home(label + "-later")
        big = home(label + "-big")
        tray_home = home(label + "-tray")
        # The big home: 100,000 reminders, 10,000 tasks and 10,000 contacts.
        subprocess.run([args.fill, "100000", "10000", "10000"], env=dict(os.environ, **big), check=True,
                       stdout=subprocess.DEVNULL)
        variants += [
            {"name": f"{label} fresh", "command": [program], "env": fresh, "tray_only": False,
             "prepare": clean(fresh)},
            {"name": f"{label} later", "command": [program], "env": later, "tray_only": False},
            {"name": f"{label} big", "command": [program], "env": big, "tray_only": False},
            {"name": f"{label} tray only", "command": [program], "env": tray_home, "tray_only": False},
        ]
        # A first start makes the database and the day's backup of each home that is started again (given
        # time to finish it: a start that is ended first makes it again); the tray-only home then gets the
        # setting "start in the tray".
        for variant in variants[-3:]:
            start_once(variant, tray, idle=False, settle=30)
        os.makedirs(tray_home["XDG_CONFIG_HOME"] + "/Quillon", exist_ok=True)
        with open(tray_home["XDG_CONFIG_HOME"] + "/Quillon/Quillon.conf", "a") as conf:
            conf.write("[Setup]\nMin=1\n")
        variants[-1]["tray_only"] = True

    print(f"load average before: {loadavg()}")
    results = {variant["name"]: [] for variant in variants}
    for round_ in range(args.rounds):
        order = variants if round_ % 2 == 0 else list(reversed(variants))
        for variant in order:
            results[variant["name"]].append(start_once(variant, tray, idle=round_ < args.idle_rounds))
        print(f"round {round_ + 1}/{args.rounds} done, load average {loadavg()}", flush=True)
    print(f"load average after: {loadavg()}")

    def median(name, key):
        values = [figures[key] for figures in results[name] if key in figures]
        return statistics.median(values) if values else None

    floor_mapped, floor_painted = median("floor", "mapped"), median("floor", "painted")
    floor_tray = median("floor tray only", "tray")
    print(f"\nmedians of {args.rounds} rounds (idle wake-ups: {args.idle_rounds} rounds of 20 s)")
    print(f"{'':22} {'mapped ms':>10} {'x floor':>8} {'painted ms':>11} {'x floor':>8} {'tray ms':>8} "
          f"{'x floor':>8} {'RSS MB':>7} {'.so':>4} {'wake-ups':>9}")
    for variant in variants:
        name = variant["name"]
        row = f"{name:22}"
        for key, floor in (("mapped", floor_mapped), ("painted", floor_painted), ("tray", floor_tray)):
            value = median(name, key)
            width = 11 if key == "painted" else (10 if key == "mapped" else 8)
            row += f" {value:{width}.1f} {value / floor:8.2f}" if value is not None else f" {'-':>{width}} {'-':>8}"
        row += f" {median(name, 'rss'):7.1f} {median(name, 'so'):4.0f}"
        wake = median(name, "wakeups")
        row += f" {wake:9.0f}" if wake is not None else f" {'-':>9}"
        print(row)
    tray.process.terminate()
    manager.terminate()


if __name__ == "__main__":
    main()
