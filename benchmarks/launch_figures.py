#!/usr/bin/env python3
"""What a player waits for when the window opens, timed on the built program.

Runs the game's window under Xvfb (one server for every run) and prints, each as a median over
the runs and as its ratio to the goal ("x_goal" below 1 meets it):
  - launch to the first drawn frame, with sound (SDL's dummy driver) and without (no driver):
    the time from starting the process to its log line "first frame drawn";
  - the peak resident memory of a window run with sound that plays start-up to the menu and a
    level for a while (--level 0), from the kernel's account of the finished process.

    benchmarks/launch_figures.py [--program build/release/src/zurazor] [--runs 5] [--cold] [--software]

--cold empties the clips' cache folder before every run (a first start); by default each run
finds what the runs before it made. --software runs the program with --software (SDL's own
drawing, which the window also chooses by itself on a machine with no GPU); SDL_RENDER_DRIVER=opengl
in the environment forces OpenGL (under Xvfb, Mesa's software one). The program's data, config,
state and cache folders point into a temporary folder, never the user's own.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

GOALS = {"first frame with sound": 0.300, "first frame without sound": 0.200, "peak memory with sound": 100.0}


def start_display():
    for number in range(90, 140):
        if os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        server = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return server, f":{number}"
            time.sleep(0.05)
        server.kill()
    sys.exit("no display could be started (is xvfb installed?)")


def environment(display, root, sound):
    env = dict(os.environ)
    env["DISPLAY"] = display
    env["SDL_AUDIODRIVER"] = "dummy" if sound else "none"
    for name in ("DATA", "CONFIG", "STATE", "CACHE"):
        env[f"XDG_{name}_HOME"] = os.path.join(root, name.lower())
    return env


def first_frame_seconds(program, extra, env, marker, timeout=60):
    """Seconds from the start of the process to its first drawn frame."""
    began = time.monotonic()
    child = subprocess.Popen([program, "--frames", "2"] + extra, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seen = None
    for line in child.stderr:
        if seen is None and marker.search(line):
            seen = time.monotonic() - began
    child.wait(timeout=timeout)
    if seen is None:
        sys.exit(f"{program} drew no first frame (exit {child.returncode})")
    return seen


def peak_megabytes(program, extra, env, frames):
    child = subprocess.Popen([program, "--level", "0", "--frames", str(frames)] + extra, env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        sys.exit(f"{program} ended with status {status}")
    return usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(os.path.dirname(__file__), "..", "build", "release", "src", "zurazor"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--frames", type=int, default=600, help="level frames of the memory run")
    parser.add_argument("--cold", action="store_true")
    parser.add_argument("--software", action="store_true")
    parser.add_argument("--marker", default="first frame drawn", help="the log line that tells the first frame is drawn")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    extra = ["--software"] if args.software else []
    server, display = start_display()
    root = tempfile.mkdtemp(prefix="zurazor-launch-")
    figures = {}
    try:
        for sound, name in ((True, "first frame with sound"), (False, "first frame without sound")):
            times = []
            for _ in range(args.runs):
                if args.cold:
                    shutil.rmtree(os.path.join(root, "cache"), ignore_errors=True)
                times.append(first_frame_seconds(program, extra, environment(display, root, sound),
                                                 re.compile(args.marker.encode())))
            figures[name] = (statistics.median(times), "s", times)
        if args.cold:
            shutil.rmtree(os.path.join(root, "cache"), ignore_errors=True)
        peak = peak_megabytes(program, extra, environment(display, root, True), args.frames)
        figures["peak memory with sound"] = (peak, "MB", [peak])
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(root, ignore_errors=True)
    print(f"{os.path.relpath(program)} {' '.join(extra)}, {args.runs} runs, {'cold' if args.cold else 'warm'} clip cache")
    for name, (value, unit, every) in figures.items():
        shown = f"{value * 1000:.0f} ms" if unit == "s" else f"{value:.1f} MB"
        goal = GOALS[name]
        goal_shown = f"{goal * 1000:.0f} ms" if unit == "s" else f"{goal:.0f} MB"
        runs = ", ".join(f"{v * 1000:.0f}" if unit == "s" else f"{v:.1f}" for v in every)
        print(f"{name:28s} {shown:>9s}  goal {goal_shown:>7s}  x_goal={value / goal:.2f}  ({runs})")


if __name__ == "__main__":
    main()
