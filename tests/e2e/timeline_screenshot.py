#!/usr/bin/env python3
"""Takes the screenshot of the timeline for the user guide: the real korvane
under X (xvfb-run) with a schedule of three lines, both record modes and one
overlap, laid out around the current hour so that the picture looks the same
whenever it is taken.

usage: xvfb-run -a -s "-screen 0 1024x768x24" \\
         tests/e2e/timeline_screenshot.py KORVANE_BINARY PNG

Ctrl+T shows the timeline, End selects the archive in the list, and the
window goes to PNG. Alt+X ends the
program, which must leave every line off.
"""

import argparse
import math
import subprocess
import sys
import time

from main_window_e2e import (DAILY, DAYS, HOURS, MODE_BYTES, PERIODIC, STOP_DURATION, Run, event_record, in_utc,
                             options_record, report, serial)


MODE_OFFSET = 96 + 55  # the mode byte of the first line record in an event record


def hours_run(name, line, mode, kind, start_hours, period, unit, length_hours):
    """An event on `line` (0-based) in `mode` that records `length_hours`
    from `start_hours` after the start of the current hour."""
    now = serial(time.time())
    hour_start = math.floor(now * 24) / 24.0
    record = bytearray(event_record(name, line, kind, hour_start + start_hours / 24.0, period, unit,
                                    stop=STOP_DURATION, duration=float(length_hours), duration_unit=HOURS))
    record[MODE_OFFSET + 56 * line] = MODE_BYTES[mode]
    return bytes(record)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("png")
    args = parser.parse_args()
    in_utc()

    # The archive on line03 records continuously over the news of its
    # fourth hour: the one overlap.
    run = Run(args.binary, start=False, with_events=False)
    with open(run.sch, "wb") as file:
        file.write(b"".join([
            hours_run("Morning show", 0, "vox", DAILY, 1.5, 1.0, DAYS, 3),
            hours_run("Night desk", 0, "vox", DAILY, 14, 1.0, DAYS, 7),
            hours_run("Phone-in", 1, "continuous", PERIODIC, 0.5, 6.0, HOURS, 1.5),
            hours_run("News and weather", 2, "vox", PERIODIC, -0.25, 3.0, HOURS, 1),
            hours_run("Radio archive", 2, "continuous", DAILY, 8, 1.0, DAYS, 3),
        ]))
    with open(run.opt, "wb") as file:
        file.write(options_record(run.ini, run.sch, width=860, height=420))
    run.start()
    window = run.window()
    run.keys(window, "ctrl+t", "End")
    time.sleep(1.5)
    subprocess.run(["import", "-window", window, args.png], check=True, timeout=30)
    run.keys(window, "alt+x")
    return report("timeline screenshot", run.finish())


if __name__ == "__main__":
    sys.exit(main())
