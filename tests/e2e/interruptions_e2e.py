#!/usr/bin/env python3
"""Runs the real korvane under X while it waits for logger.ini, and ends it
in the ways a session ends: SIGTERM during a question, the X server killed.

usage: interruptions_e2e.py KORVANE_BINARY

- New Task while logger.ini is away for a few seconds: a key pressed
  meanwhile is handled only once the wait is over, the new event's line is
  switched on once the file is back, and SIGTERM then saves the event.
- SIGTERM while the browse question about logger.ini is on screen, after a
  New Task: exit status 0, the unsaved event saved, data.opt whole.
- SIGTERM while start-up asks for logger.ini: exit status 0 without an
  answer.
- The X server killed under a window whose event records: the program still
  switches every line off and saves data.opt before it ends.
"""

import os
import shutil
import signal
import subprocess
import sys
import time

from main_window_e2e import DAILY, DAYS, EVENT_SIZE, Run, in_utc, read_modes, report

# A question appears after the 50 tries of 100 ms to read logger.ini.
QUESTION_WAIT = 15


def saved_names(run):
    data = open(run.sch, "rb").read()
    return [data[at:at + 50].split(b"\0")[0].decode() for at in range(0, len(data), EVENT_SIZE)]


def new_task(run, window):
    """Insert, then Enter on the dialog: a daily event from now on line01."""
    run.keys(window, "Insert")
    run.keys(run.window("Event Properties"), "Return")


def shown(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                           capture_output=True, timeout=30)
    return found.returncode == 0


def new_task_while_ini_away(binary):
    run = Run(binary, with_events=False)
    window = run.window()
    os.rename(run.ini, run.ini + ".away")
    new_task(run, window)
    # A key pressed while New Task waits for logger.ini waits too: no second
    # dialog opens inside the first command.
    run.keys(window, "Insert")
    time.sleep(1.5)
    failures = ["a key pressed during the wait was handled at once"] if shown("Event Properties") else []
    time.sleep(1.0)
    os.rename(run.ini + ".away", run.ini)
    run.keys(run.window("Event Properties"), "Escape")
    if not run.wait_for_line(0, "continuous", 6.0):
        failures.append("line01 after logger.ini came back: %s" % read_modes(run.ini))
    run.process.send_signal(signal.SIGTERM)
    failures += run.end()
    if saved_names(run) != ["New Event"]:
        failures.append("data.sch holds %s" % saved_names(run))
    failures += run.lines_off()
    shutil.rmtree(run.folder)
    return ["New Task while logger.ini is away: " + failure for failure in failures]


def sigterm_during_browse_question(binary):
    run = Run(binary, with_events=False)
    window = run.window()
    os.remove(run.ini)
    new_task(run, window)
    run.window("Warning")
    run.process.send_signal(signal.SIGTERM)
    failures = run.end()
    if saved_names(run) != ["New Event"]:
        failures.append("data.sch holds %s" % saved_names(run))
    if os.path.exists(run.ini):
        failures.append("logger.ini was created")
    shutil.rmtree(run.folder)
    return ["SIGTERM during the browse question: " + failure for failure in failures]


def sigterm_during_startup_question(binary):
    run = Run(binary, with_ini=False)
    run.window("Warning")
    run.process.send_signal(signal.SIGTERM)
    failures = run.end()
    shutil.rmtree(run.folder)
    return ["SIGTERM during the start-up question: " + failure for failure in failures]


def answers(display):
    """Whether the X server of `display` takes a client."""
    return subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, timeout=30).returncode == 0


def start_xvfb():
    """An X server of its own, and its display, once it takes clients. A
    server started where a killed one left its socket may report its display
    and still refuse every client: another one is started then."""
    for _ in range(5):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                                 "-screen", "0", "1024x768x24"], pass_fds=[write_end],
                                stderr=subprocess.DEVNULL)
        os.close(write_end)
        display = ":" + os.read(read_end, 32).decode().strip()
        os.close(read_end)
        until = time.time() + 3.0
        while time.time() < until:
            if answers(display):
                return xvfb, display
            time.sleep(0.1)
        xvfb.kill()
        xvfb.wait()
    raise RuntimeError("no X server took a client")


def x_server_killed(binary):
    xvfb, display = start_xvfb()
    # Recording on line02 since a week ago, with no end.
    run = Run(binary, events=[("Always", 1, DAILY, -7, 1.0, DAYS, {})], env={"DISPLAY": display})
    failures = []
    if not run.wait_for_line(1, "continuous", 10.0):
        failures.append("line02 never switched on: %s" % read_modes(run.ini))
    xvfb.kill()
    xvfb.wait()
    failures += run.end(expect_status=None) + run.lines_off()
    shutil.rmtree(run.folder)
    return ["X server killed: " + failure for failure in failures]


def main():
    binary = sys.argv[1]
    in_utc()
    failures = []
    for scenario in (new_task_while_ini_away, sigterm_during_browse_question, sigterm_during_startup_question,
                     x_server_killed):
        failures += scenario(binary)
    return report("interruptions e2e", failures)


if __name__ == "__main__":
    sys.exit(main())
