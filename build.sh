#!/usr/bin/env bash
# Set-up for Korvane on Debian 12: installs what is missing, configures and
# builds, then runs the program (`./build.sh run`) or every test (`./build.sh test`:
# the test suite, the same suite under the sanitizers, and a short fuzzing run;
# `./build.sh test --long` adds a long crash run and the switch latency).
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick xclip
  clang libclang-rt-14-dev
  libinih-dev inotify-tools
  nlohmann-json3-dev # korvaned's status file
  tzdata # the daylight-saving tests judge events by a real time zone
  python3-prometheus-client # the test that parses korvaned's metrics file
  file dpkg-dev # cpack's .deb: finding the programs, dpkg-shlibdeps
)

install_missing() {
  local missing=()
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# $1: ON to fail on any compiler warning (the test trees), OFF to build anyway.
# Without debug information, which neither running nor the tests need: a
# quarter less to compile on two cores.
build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DKORVANE_WERROR="$1"
  cmake --build build
}

case "${1:-}" in
  run)
    install_missing
    build OFF
    # On first use, a demo beside the program: a logger.ini with four lines,
    # events that switch them within a minute, and a data.opt naming both.
    build/bin/korvane_demo build/bin
    exec build/bin/korvane
    ;;
  test)
    install_missing
    # Every tree is built with warnings as errors.
    build ON
    ctest --test-dir build --output-on-failure -j2
    # Every test again under AddressSanitizer, UndefinedBehaviorSanitizer
    # and LeakSanitizer, at -O1 as they advise and with line tables only: a
    # third less to compile than -O2 -g, and reports keep their source lines.
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DKORVANE_SANITIZE=ON -DKORVANE_BUILD_BENCH=OFF -DKORVANE_WERROR=ON
    cmake --build build-asan
    ctest --test-dir build-asan --output-on-failure -j2
    # The readers of logger.ini, data.sch and data.opt under libFuzzer, 15 s
    # per target; inputs found on the way are kept in build-fuzz.
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DKORVANE_FUZZ=ON -DKORVANE_WERROR=ON
    cmake --build build-fuzz
    ctest --test-dir build-fuzz --output-on-failure -j2
    if [ "${2:-}" = "--long" ]; then
      # Not in CI: 2000 kills per writer of logger.ini and data.sch, and the
      # switch latency of the real program over 60 seconds.
      KORVANE_CRASH_KILLS=2000 build/bin/crash_safety_tests
      bench/switch_latency.py build 60
    fi
    ;;
  *)
    echo "usage: $0 run|test [--long]" >&2
    exit 2
    ;;
esac
