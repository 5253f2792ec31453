#!/usr/bin/env python3
"""Runs the real korvane under X and reads its switch history window.

usage: history_view_e2e.py KORVANE_BINARY [--screenshot PNG]

Two events switch line01 and line03 on and off within the first seconds, and
the test edits line02 by hand and back. The history window is opened with
Ctrl+H before the first switch, so every row arrives while it is open. Its
rows, selected with Ctrl+A and copied with Ctrl+C, must be exactly the
entries of history.jsonl, newest first; the journal must hold, line by line,
the modes that logger.ini was seen to go through, each with its cause; and
logger.ini must end as the journal's last entry of each line says. Ctrl+H
again keeps one history window, Esc closes it, and Alt+X ends the program
with every line off. The screenshot of the history window goes to PNG, by
default history_view_e2e.png in the working folder.
"""

import argparse
import json
import os
import subprocess
import sys
import time

from main_window_e2e import LINES, PERIODIC, SECONDS, DAYS, STOP_DURATION, Run, in_utc, read_modes, report, serial

HISTORY_TITLE = "Switch history"
COLUMNS = ["Time", "Line", "Channel", "Mode", "Previous", "Cause", "Event", "By", "Due", "Result"]
# The window reads the journal once a second.
POLL = 1.0


def once_from(unix_start, seconds, name, line):
    """An event that records `seconds` long from `unix_start` on `line`
    (0-based), and next a day later."""
    start_days = serial(unix_start) - float(int(serial(time.time())))
    return (name, line, PERIODIC, start_days, 1.0, DAYS,
            dict(stop=STOP_DURATION, duration=float(seconds), duration_unit=SECONDS))


def shown_row(entry):
    """The texts the history window shows for a journal entry."""
    moment = lambda text: (text or "").replace("T", " ")
    return [moment(entry["time"]), entry["section"], entry["channel"], entry["mode"], entry["previous"] or "",
            entry["cause"], entry["event"] or "", entry["by"], moment(entry["due"]), entry["result"]]


def journal(run):
    path = os.path.join(run.folder, "history.jsonl")
    if not os.path.exists(path):
        return []
    with open(path) as file:
        return [json.loads(line) for line in file if line.strip()]


def copied_rows(run, history):
    """The rows of the history window, as Ctrl+A, Ctrl+C copy them."""
    run.keys(history, "ctrl+a", "ctrl+c")
    text = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, text=True,
                          timeout=30, check=True).stdout
    lines = text.split("\n")
    if lines[0].split("\t") != COLUMNS:
        raise AssertionError("copied captions: %r" % lines[0])
    return [line.split("\t") for line in lines[1:] if line]


def set_line02(run, mode):
    """Edits logger.ini by hand, as someone outside Korvane does."""
    modes = read_modes(run.ini)
    modes[1] = mode
    text = "".join("[line%02d]\r\nChannelName=%s\r\nMode=%s\r\n" % (i + 1, LINES[i][0], modes[i])
                   for i in range(len(LINES)))
    with open(run.ini + ".new", "w", newline="") as file:
        file.write(text)
    os.replace(run.ini + ".new", run.ini)


def wait_until(condition, timeout):
    until = time.time() + timeout
    while time.time() < until:
        if condition():
            return True
        time.sleep(0.05)
    return False


def visible_histories():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % HISTORY_TITLE],
                           capture_output=True, text=True, timeout=30)
    return found.stdout.split()


def modes_seen(run, until, seen):
    """Adds to `seen[line]` every mode logger.ini takes on until `until`."""
    while time.time() < until:
        modes = read_modes(run.ini)
        for line, mode in enumerate(modes or []):
            if mode != seen[line][-1]:
                seen[line].append(mode)
        time.sleep(0.01)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--screenshot", default=os.path.abspath("history_view_e2e.png"))
    args = parser.parse_args()
    in_utc()
    failures = []

    first = int(time.time()) + 5
    run = Run(args.binary, events=[once_from(first, 2, "Line one", 0), once_from(first + 1, 3, "Line three", 2)])
    window = run.window()
    run.keys(window, "ctrl+h")
    history = run.window(HISTORY_TITLE)

    # What logger.ini goes through: the two events, then line02 by hand.
    seen = [["disable"] for _ in LINES]
    modes_seen(run, first + 5, seen)
    set_line02(run, "continuous")
    modes_seen(run, time.time() + 0.2, seen)
    outside = lambda count: sum(entry["cause"] == "outside" for entry in journal(run)) == count
    if not wait_until(lambda: outside(1), 3.0):
        failures.append("no outside entry for line02 set by hand")
    set_line02(run, "disable")
    modes_seen(run, time.time() + 0.2, seen)
    if not wait_until(lambda: outside(2), 3.0):
        failures.append("no outside entry for line02 set back by hand")
    time.sleep(POLL + 0.5)

    subprocess.run(["import", "-window", history, args.screenshot], check=True, timeout=30)
    entries = journal(run)
    rows = copied_rows(run, history)
    if rows != [shown_row(entry) for entry in reversed(entries)]:
        failures.append("the window shows %s\nthe journal holds %s" % (rows, entries))

    for line, modes in enumerate(seen):
        recorded = [entry for entry in entries if entry["line"] == line + 1]
        if ["disable"] + [entry["mode"] for entry in recorded] != modes:
            failures.append("line%02d went through %s, the journal says %s" % (line + 1, modes, recorded))
        expected_cause = "outside" if line == 1 else "schedule"
        failures += ["line%02d: %s" % (line + 1, entry) for entry in recorded
                     if entry["cause"] != expected_cause or entry["result"] != "written" or entry["by"] != "korvane"]
        if read_modes(run.ini)[line] != (recorded[-1]["mode"] if recorded else "disable"):
            failures.append("line%02d reads %s" % (line + 1, read_modes(run.ini)[line]))
    if len(entries) != 6:
        failures.append("%d entries, expected 6: %s" % (len(entries), entries))

    # Asked for again, the open window is raised; Esc closes it.
    run.keys(window, "ctrl+h")
    time.sleep(0.5)
    if len(visible_histories()) != 1:
        failures.append("history windows after a second Ctrl+H: %s" % visible_histories())
    run.keys(history, "Escape")
    if not wait_until(lambda: not visible_histories(), 5.0):
        failures.append("Esc did not close the history window")

    run.keys(window, "alt+x")
    failures += run.finish()
    return report("history view e2e", failures)


if __name__ == "__main__":
    sys.exit(main())
