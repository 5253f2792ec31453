#!/usr/bin/env python3
"""Switch latency of the real program: 24 events, one per line, all due at
the same second (on at every even second, off at every odd one), logger.ini
watched with inotifywait. For every due second it takes the time from that
second to the first new line in the file and to the file holding all 24
lines in their new state. Runs the window under Xvfb, or korvaned. Fails when
a switch is missed or the 99th percentile of the whole switch reaches the
goal: 50 ms for the window, 10 ms for korvaned (an idle machine).

    bench/switch_latency.py [build folder] [switches] [window|service]
                                                   (default: build, 40, window)
"""
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

GOALS_MS = {"window": 50, "service": 10}
LINES = [f"line{i:02d}" for i in range(1, 25)]


def modes(path):
    """Mode of every line section of logger.ini, in line order."""
    section, found = None, {}
    with open(path, "rb") as file:
        for raw in file.read().decode("utf-8", "replace").split("\r\n"):
            if raw.startswith("["):
                section = raw.strip("[]")
            elif raw.startswith("Mode=") and section in LINES:
                found[section] = raw[5:]
    return [found.get(line) for line in LINES]


def durable_replace_ms(folder, size, count=20):
    """Median cost of the physical floor of one switch: a file of `size`
    bytes written, synced, renamed into place and its folder synced."""
    costs = []
    for _ in range(count):
        began = time.perf_counter()
        temp = os.path.join(folder, ".floor.tmp")
        fd = os.open(temp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.write(fd, b"x" * size)
        os.fsync(fd)
        os.close(fd)
        os.rename(temp, os.path.join(folder, "floor"))
        fd = os.open(folder, os.O_RDONLY)
        os.fsync(fd)
        os.close(fd)
        costs.append((time.perf_counter() - began) * 1000)
    return percentile(costs, 0.5)


def percentile(values, share):
    ordered = sorted(values)
    return ordered[max(0, math.ceil(share * len(ordered)) - 1)]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    wanted = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    program_kind = sys.argv[3] if len(sys.argv) > 3 else "window"
    goal_ms = GOALS_MS[program_kind]
    work = tempfile.mkdtemp(prefix="korvane-latency-")
    env = dict(os.environ, TZ="UTC")
    try:
        # The program reads data.opt beside itself: a copy lives with its files.
        shutil.copy2(os.path.join(build, "bin", "korvane"), work)
        start = int(subprocess.check_output(
            [os.path.join(build, "bin", "startup_harness"), "switching", work], env=env))
        ini = os.path.join(work, "logger.ini")

        watch = subprocess.Popen(
            ["inotifywait", "-m", "-e", "moved_to", "-e", "close_write", "--format", "%f", work],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        while "Watches established" not in watch.stderr.readline():
            pass
        if program_kind == "window":
            command = ["xvfb-run", "-a", os.path.join(work, "korvane")]
        else:
            command = [os.path.join(build, "bin", "korvaned"), "--ini", ini, "--schedule",
                       os.path.join(work, "data.sch"), "--status", os.path.join(work, "status.json")]
        program = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)

        first, complete = {}, {}
        deadline = start + wanted + 3  # one spare second for the warm-up switch and the last one
        while time.time() < deadline:
            name = watch.stdout.readline().strip()
            now = time.time()
            if name != "logger.ini":
                continue
            due = start + math.floor(now - start)
            if due < start:
                continue
            state = "vox" if (due - start) % 2 == 0 else "disable"
            current = modes(ini)
            if any(mode == state for mode in current):
                first.setdefault(due, now - due)
            if all(mode == state for mode in current):
                complete.setdefault(due, now - due)
        os.killpg(program.pid, signal.SIGTERM)
        program.wait(timeout=30)
        watch.terminate()
        floor = durable_replace_ms(work, os.path.getsize(ini))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    # The first switch may meet the program still starting: left out.
    seconds = [due for due in sorted(complete) if start < due <= start + wanted]
    missed = [due for due in range(start + 1, start + wanted + 1) if due not in complete]
    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")), "?")
    print(f"{program_kind}; machine: {os.cpu_count()} cores, {cpu}, load {os.getloadavg()[0]:.2f}")
    print(f"{len(seconds)} switches of 24 lines each; missed: {len(missed)}" + (f" (seconds {[due - start for due in missed]})" if missed else ""))
    p99 = {}
    for label, table in (("first line", first), ("all 24 lines", complete)):
        values = [table[due] * 1000 for due in seconds if due in table]
        if values:
            p99[label] = percentile(values, 0.99)
            print(f"{label:>13}: median {percentile(values, 0.5):6.1f} ms, p95 {percentile(values, 0.95):6.1f} ms, "
                  f"p99 {p99[label]:6.1f} ms, max {max(values):6.1f} ms")
    print(f"one durable replace of logger.ini on this disk: {floor:.1f} ms")
    met = bool(seconds) and not missed and p99.get("all 24 lines", math.inf) < goal_ms
    print(f"goal (p99 of the whole switch under {goal_ms} ms): {'met' if met else 'MISSED'}")
    return 0 if met else 1

if __name__ == "__main__":
    sys.exit(main())
