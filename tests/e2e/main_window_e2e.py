#!/usr/bin/env python3
"""Runs the real korvane under X (xvfb-run) against fixture files and watches
logger.ini switch with the real clock.

usage: main_window_e2e.py KORVANE_BINARY [--screenshot PNG]

Each run copies the binary into a fresh folder, because data.opt lives beside
the executable, and writes there a logger.ini with three lines, a data.sch
and a data.opt pointing at both. One event repeats every 10 s and records for
5 s on line02. The first run watches two of its runs, takes the screenshot
when asked during the third, and ends the program with Alt+X while the line
records; the second ends it with SIGTERM, also while the line records.
The third starts without events, creates one through the event properties
dialog with the keyboard alone and sees its line switch on, then saves it
when Alt+X asks. After every end every line must read "disable" and data.opt
must be a whole 544-byte record.
"""

import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

EVENT_SIZE = 1552
OPTIONS_SIZE = 544
SERIAL_EPOCH = -2209161600  # 1899-12-30 00:00 UTC in Unix seconds
SECONDS, HOURS, DAYS = 0, 2, 3
NEVER, DAILY, PERIODIC = 0, 1, 2
NO_END_TIME, STOP_TIME, STOP_DURATION = 0, 1, 2
LINES = [("Desk", "vox"), ("Phone", "continuous"), ("Radio", "vox")]
MODE_BYTES = {"disable": 0, "vox": 1, "continuous": 2}

# A switch must be seen this soon after its second. Ticks come a few ms after
# each second; the rest is the durable write, whose fsync can wait for a
# journal commit of whatever else the machine wrote (a build just before).
# The milliseconds themselves are measured by bench/switch_latency.py.
LATENESS = 1.0


def serial(unix_seconds):
    """Serial date-time of the local wall clock (the program runs with TZ=UTC)."""
    return (unix_seconds - SERIAL_EPOCH) / 86400.0


def fixed_text(text, width):
    data = text.encode()[:width]
    return data + b"\0" * (width - len(data))


def line_record(index, name, mode):
    return struct.pack("<i", index) + fixed_text(name, 50) + bytes([0, MODE_BYTES[mode]])


def event_record(name, line_index, kind, start, period, period_unit,
                 stop=NO_END_TIME, duration=1.0, duration_unit=DAYS, end_time=0.0):
    """One data.sch record at the documented offsets; gaps are zero."""
    record = bytearray(EVENT_SIZE)
    record[0:50] = fixed_text(name, 50)
    struct.pack_into("<d", record, 56, 0.0)  # EndDate (not enabled)
    struct.pack_into("<d", record, 64, end_time)
    struct.pack_into("<d", record, 72, duration)
    record[80] = duration_unit
    record[81] = stop
    struct.pack_into("<d", record, 88, 0.0)  # LastEvent: never
    for i, (channel, mode) in enumerate(LINES):
        record[96 + 56 * i:96 + 56 * (i + 1)] = line_record(i, channel, mode)
    struct.pack_into("<ii", record, 1440, line_index, len(LINES))
    for slot in range(3):
        enabled = 1 if slot else 0
        unit = DAYS if slot == DAILY else HOURS
        slot_period = 1.0
        if slot == kind:
            unit, slot_period = (DAYS if kind == DAILY else period_unit), period
        struct.pack_into("<B7xddB7x", record, 1448 + 32 * slot, enabled, start, slot_period, unit)
    record[1544] = kind
    return bytes(record)


def options_record(ini, sch, width=600, height=460):
    record = bytearray(OPTIONS_SIZE)
    record[4:264] = fixed_text(ini, 260)
    record[264:524] = fixed_text(sch, 260)
    struct.pack_into("<iiiiBB", record, 524, 0, 0, width, height, 0, 1)
    return bytes(record)


def ini_text(modes):
    text = ""
    for i, (channel, _) in enumerate(LINES):
        text += "[line%02d]\r\nChannelName=%s\r\nMode=%s\r\n" % (i + 1, channel, modes[i])
    return text


def read_modes(path):
    """Mode of line01..line03, or None while the file is being replaced."""
    try:
        with open(path, "rb") as file:
            text = file.read().decode()
    except FileNotFoundError:
        return None
    modes, section = {}, None
    for raw in text.split("\r\n"):
        line = raw.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
        elif line.startswith("Mode=") and section:
            modes.setdefault(section, line[5:])
    if len(modes) < len(LINES):
        return None
    return [modes["line%02d" % (i + 1)] for i in range(len(LINES))]


class Run:
    def __init__(self, binary, with_events=True, events=None, env=None, with_ini=True, start=True):
        self.folder = tempfile.mkdtemp(prefix="korvane-e2e-")
        self.binary = os.path.join(self.folder, "korvane")
        shutil.copy2(binary, self.binary)
        self.ini = os.path.join(self.folder, "logger.ini")
        self.sch = os.path.join(self.folder, "data.sch")
        self.opt = os.path.join(self.folder, "data.opt")
        if with_ini:
            self.write_ini()
        now = time.time()
        day = float(int(serial(now)))
        # `events` may give (name, line, kind, start as days from today, period,
        # unit, other fields) instead of the fixture's four.
        events = [event_record(name, line, kind, day + start, period, unit, **rest)
                  for name, line, kind, start, period, unit, rest in events] if events else [
            # On from every full ten seconds of the clock for 5 s.
            event_record("Every 10 seconds", 1, PERIODIC, serial(int(now) // 10 * 10 - 100), 10.0, SECONDS,
                         stop=STOP_DURATION, duration=5.0, duration_unit=SECONDS),
            event_record("Morning news", 0, DAILY, day - 7 + 8 / 24.0, 1.0, DAYS,
                         stop=STOP_TIME, end_time=10 / 24.0),
            event_record("Weekly meeting", 2, PERIODIC, day + 1 + 14 / 24.0, 7.0, DAYS,
                         stop=STOP_DURATION, duration=1.0, duration_unit=HOURS),
            event_record("Spare", 2, NEVER, day, 1.0, HOURS),
        ]
        with open(self.sch, "wb") as file:
            file.write(b"".join(events) if with_events else b"")
        with open(self.opt, "wb") as file:
            file.write(options_record(self.ini, self.sch, width=680, height=300))
        self.env = dict(os.environ, TZ="UTC", LC_ALL="en_GB.UTF-8", **(env or {}))
        self.env.pop("QT_QPA_PLATFORM", None)
        if start:
            self.start()

    def start(self):
        """Starts the window on the run's files."""
        self.process = subprocess.Popen([self.binary], cwd=self.folder, env=self.env)

    def write_ini(self):
        with open(self.ini, "w", newline="") as file:
            file.write(ini_text(["disable"] * len(LINES)))

    def window(self, title="Korvane"):
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % title],
                               capture_output=True, text=True, timeout=30, check=True)
        return found.stdout.split()[0]

    def keys(self, window, *keys):
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=30)
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True, timeout=30)

    def wait_for_line(self, index, mode, timeout):
        """Whether line `index` reads `mode` within `timeout` seconds."""
        until = time.time() + timeout
        while time.time() < until:
            modes = read_modes(self.ini)
            if modes and modes[index] == mode:
                return True
            time.sleep(0.02)
        return False

    def watch_line02(self, since, until):
        """(moment, mode) of every change of line02 from `since`, when it
        should be off, to `until`."""
        time.sleep(max(0.0, since - time.time()))
        changes, last = [], "disable"
        while time.time() < until:
            modes = read_modes(self.ini)
            now = time.time()
            if modes and modes[1] != last:
                changes.append((now, modes[1]))
                last = modes[1]
            time.sleep(0.01)
        return changes

    def end(self, expect_status=0):
        """Failures of the end: the exit status (None: any), and data.opt."""
        try:
            status = self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return ["did not end"]
        failures = []
        if expect_status is not None and status != expect_status:
            failures.append("exit status %d" % status)
        size = os.path.getsize(self.opt) if os.path.exists(self.opt) else -1
        if size != OPTIONS_SIZE:
            failures.append("data.opt has %d bytes" % size)
        return failures

    def lines_off(self):
        """A failure unless every line reads "disable"."""
        modes = read_modes(self.ini)
        return [] if modes == ["disable"] * len(LINES) else ["lines after the end: %s" % modes]

    def finish(self):
        """The end with status 0, every line off; the folder goes."""
        failures = self.end() + self.lines_off()
        shutil.rmtree(self.folder)
        return failures


def report(name, failures):
    """Prints the failures and the verdict; the exit status."""
    for failure in failures:
        print("FAIL:", failure)
    print(name + ":", "failed" if failures else "passed")
    return 1 if failures else 0


def in_utc():
    """The fixtures' moments are UTC, as the program's are."""
    os.environ["TZ"] = "UTC"
    time.tzset()


def check_switches(changes, expected):
    """`changes` must be the (due second, mode) switches of `expected`, each seen
    at its second or within LATENESS after it."""
    if [mode for _, mode in changes] != [mode for _, mode in expected]:
        return ["line02 went %s, expected %s" % ([m for _, m in changes], [m for _, m in expected])]
    return ["line02 went %s %.3f s after its second" % (mode, seen - due)
            for (seen, mode), (due, _) in zip(changes, expected) if not due <= seen <= due + LATENESS]


def runs(start, count):
    """The event's line goes on at start + 10 k and off 5 s later."""
    return [switch for k in range(count)
            for switch in ((start + 10 * k, "continuous"), (start + 10 * k + 5, "disable"))]


def next_run(lead):
    """The first full ten seconds at least `lead` seconds from now."""
    return (int(time.time() + lead) // 10 + 1) * 10


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    in_utc()
    os.sync()  # what earlier steps wrote is not flushed by the program's first fsync
    failures = []

    # First run: two runs of the event, a look at the window, then Alt+X.
    run = Run(args.binary)
    window = run.window()
    start = next_run(2)
    changes = run.watch_line02(start - 1, start + 15 + LATENESS + 0.2)
    failures += check_switches(changes, runs(start, 2))
    # The line records again from start + 20: show it, and close while it does.
    time.sleep(max(0.0, start + 21 - time.time()))
    if args.screenshot:
        subprocess.run(["import", "-window", window, args.screenshot], check=True, timeout=30)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=30)
    subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+x"], check=True, timeout=30)
    failures += ["Alt+X: " + failure for failure in run.finish()]

    # Second run: SIGTERM while the line records.
    run = Run(args.binary)
    run.window()
    start = next_run(2)
    changes = run.watch_line02(start - 1, start + LATENESS + 0.2)
    failures += check_switches(changes, runs(start, 1)[:1])
    run.process.send_signal(signal.SIGTERM)
    failures += ["SIGTERM: " + failure for failure in run.finish()]

    # Third run: Insert opens the dialog on a new daily event starting now
    # on line01 with no end; a typed name and Enter confirm it.
    run = Run(args.binary, with_events=False)
    window = run.window()
    run.keys(window, "Insert")
    dialog = run.window("Event Properties")
    run.keys(dialog, "ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "20", "Typed event"], check=True, timeout=30)
    run.keys(dialog, "Return")
    # The line table read from the fixture holds mode "disable", which the
    # dialog shows as Continious.
    if not run.wait_for_line(0, "continuous", 3.0):
        failures.append("the typed event did not switch line01 on: %s" % read_modes(run.ini))
    run.keys(window, "alt+x")
    run.keys(run.window("Confirmation"), "Return")  # Yes: save the new event
    saved = open(run.sch, "rb").read() if run.process.wait(timeout=30) == 0 else b""
    if len(saved) != EVENT_SIZE or saved[:12] != b"Typed event\0":
        failures.append("data.sch after saving the typed event: %d bytes" % len(saved))
    failures += ["typed event: " + failure for failure in run.finish()]
    return report("e2e", failures)


if __name__ == "__main__":
    sys.exit(main())
