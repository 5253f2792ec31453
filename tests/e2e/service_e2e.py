#!/usr/bin/env python3
"""The real window started while the real korvaned runs: the user creates an
event through the dialog, the service switches its line, and SIGTERM to the
window leaves the line as the service set it.

usage: service_e2e.py KORVANE_BINARY KORVANED_BINARY
"""

import os
import shutil
import signal
import subprocess
import sys
import time

from main_window_e2e import Run, in_utc, read_modes, report


def window_beside_service(korvane, korvaned):
    run = Run(korvane, with_events=False, start=False)
    service = subprocess.Popen([korvaned, "--ini", run.ini, "--schedule", run.sch,
                                "--status", os.path.join(run.folder, "status.json")],
                               stderr=subprocess.PIPE, text=True, env=run.env)
    failures = []
    try:
        time.sleep(1.0)
        run.start()
        window = run.window()
        # Insert, then Enter on the dialog: a daily event from now on line01.
        run.keys(window, "Insert")
        run.keys(run.window("Event Properties"), "Return")
        if not run.wait_for_line(0, "continuous", 4.0):
            failures.append("the service did not switch the new event's line: %s" % read_modes(run.ini))
        run.process.send_signal(signal.SIGTERM)
        failures += run.end()
        time.sleep(1.5)  # a tick or more of the service after the window's end
        if read_modes(run.ini)[0] != "continuous":
            failures.append("line01 after the window's end: %s" % read_modes(run.ini)[0])
    finally:
        service.send_signal(signal.SIGTERM)
        log = service.communicate(timeout=30)[1]
    if service.returncode != 0:
        failures.append("korvaned ended with %d" % service.returncode)
    if 'event "New Event"' not in log:
        failures.append("korvaned's log names no switch of the new event:\n" + log)
    failures += run.lines_off()
    shutil.rmtree(run.folder)
    return ["window beside korvaned: " + failure for failure in failures]


def main():
    in_utc()
    return report("service e2e", window_beside_service(sys.argv[1], sys.argv[2]))


if __name__ == "__main__":
    sys.exit(main())
