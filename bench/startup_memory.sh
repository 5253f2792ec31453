#!/usr/bin/env bash
# Start-up time and peak memory of the program with a data.sch of 10,000
# events against the same with an empty list, under Xvfb: the time from
# entering main until the main window is on the screen, and the peak resident
# set of that whole run, median of several runs each.
#
#   bench/startup_memory.sh [build folder] [runs]    (default: build, 7)
set -euo pipefail
build=${1:-build}
runs=${2:-7}
harness=$build/bin/startup_harness
[ -x "$harness" ] || { echo "no $harness: build the target startup_harness" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() { # events -> "milliseconds kilobytes"
    local folder=$work/$1
    mkdir -p "$folder"
    "$harness" files "$folder" "$1"
    local times=() memory=()
    for _ in $(seq "$runs"); do
        local out
        out=$(xvfb-run -a /usr/bin/time -f 'rss %M' "$harness" start "$folder" 2>&1)
        times+=("$(grep -E '^[0-9.]+$' <<<"$out")")
        memory+=("$(awk '/^rss/ { print $2 }' <<<"$out")")
    done
    echo "$(printf '%s\n' "${times[@]}" | median) $(printf '%s\n' "${memory[@]}" | median)"
}

read -r emptyMs emptyKb <<<"$(measure 0)"
read -r fullMs fullKb <<<"$(measure 10000)"
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), load $(cut -d' ' -f1 /proc/loadavg)"
printf '%-14s %12s %14s\n' "events" "start-up ms" "peak RSS KiB"
printf '%-14s %12s %14s\n' 0 "$emptyMs" "$emptyKb" 10000 "$fullMs" "$fullKb"
awk -v a="$emptyMs" -v b="$fullMs" -v c="$emptyKb" -v d="$fullKb" 'BEGIN {
    printf "ratio 10000/0: start-up %.2f, peak memory %.2f\n", b / a, d / c
    printf "per event: %.1f us start-up, %.2f KiB memory\n", (b - a) * 1000 / 10000, (d - c) / 10000 }'
