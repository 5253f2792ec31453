#!/bin/sh
# Checks the system and the user unit of korvaned with systemd-analyze
# verify. verify wants the program that ExecStart names to exist, so each
# unit is checked as a copy whose ExecStart names the built korvaned, under
# its own name in a folder of its own. systemd 252 only warns about unknown
# keys and bad values and still exits 0, so any message that names the unit
# is a failure too; a deliberately broken copy must be caught the same way,
# or the check proves nothing here.
#
# usage: verify_units.sh SOURCE_DIR KORVANED
# Exit status 77 (skipped) where systemd-analyze is missing or cannot verify
# a unit at all in this environment.
set -u

source=$1 korvaned=$2

if ! command -v systemd-analyze >/dev/null 2>&1; then
    echo "skipped: systemd-analyze is missing"
    exit 77
fi
if [ ! -x "$korvaned" ]; then
    echo "FAIL: no korvaned at $korvaned"
    exit 1
fi
# ExecStart takes absolute paths only.
case $korvaned in
/*) ;;
*) korvaned=$(pwd)/$korvaned ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-units-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
# The user manager's %t, and RuntimeDirectory=, need a runtime folder.
mkdir -m 700 "$work/runtime"

# verify MODE UNIT: systemd-analyze's verdict on UNIT as a system (--system)
# or user (--user) unit, its messages in $work/verify.log. Documentation= is
# not looked up: the manual pages are not installed in a build tree.
verify() {
    XDG_RUNTIME_DIR=$work/runtime systemd-analyze "$1" verify --man=no "$2" >"$work/verify.log" 2>&1 \
        && ! grep -q "$(basename "$2")" "$work/verify.log"
}

# A unit that any systemd takes tells whether verify can run here at all.
for mode in --system --user; do
    mkdir -p "$work/control$mode"
    printf '[Service]\nType=oneshot\nExecStart=/bin/sh -c true\n' >"$work/control$mode/korvane-control.service"
    if ! verify "$mode" "$work/control$mode/korvane-control.service"; then
        echo "skipped: systemd-analyze $mode verify does not work here:"
        cat "$work/verify.log"
        exit 77
    fi
done

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# check MODE UNIT_SOURCE
check() {
    mode=$1 unit=$2
    folder=$work/$(printf '%s' "$unit" | tr / _)
    mkdir -p "$folder"
    copy=$folder/korvaned.service
    # The unit runs the installed program, and only it.
    count=$(grep -c '^ExecStart=' "$unit")
    [ "$count" -eq 1 ] || fail "$unit has $count ExecStart= lines, not 1"
    grep -q '^ExecStart=/usr/bin/korvaned ' "$unit" || fail "$unit does not run /usr/bin/korvaned"
    sed "s|^ExecStart=/usr/bin/korvaned |ExecStart=$korvaned |" "$unit" >"$copy"
    if ! verify "$mode" "$copy"; then
        fail "systemd-analyze $mode verify rejects $unit:"
        cat "$work/verify.log"
    fi

    # The same unit with a bad value and an unknown key must not pass.
    sed 's/^Type=simple$/Type=simpel/; s/^\[Service\]$/[Service]\nRestrat=always/' "$copy" >"$folder/broken"
    cmp -s "$copy" "$folder/broken" && fail "$unit has no Type=simple line to break"
    mv "$folder/broken" "$copy"
    if verify "$mode" "$copy"; then
        fail "systemd-analyze $mode verify lets a broken copy of $unit pass"
    fi
}

check --system "$source/packaging/korvaned.service"
check --user "$source/packaging/user/korvaned.service"

# The system unit runs as korvane with the files it is documented with, and
# never in a network namespace of its own: the machine-wide locks are
# abstract UNIX sockets, shared with the windows only in the same one.
system=$source/packaging/korvaned.service
grep -qx 'ExecStart=/usr/bin/korvaned --ini /etc/logger.ini --schedule /var/lib/korvane/data.sch --status /run/korvane/status.json' "$system" \
    || fail "the system unit's ExecStart is not the documented command"
for line in User=korvane Group=korvane RuntimeDirectory=korvane StateDirectory=korvane ProtectSystem=strict ReadWritePaths=/etc; do
    grep -qx "$line" "$system" || fail "the system unit lacks $line"
done
grep -Eq '^(PrivateNetwork|IPAddressDeny)=' "$system" && fail "the system unit cuts korvaned off the machine's network namespace"
grep -q '^RestrictAddressFamilies=.*AF_UNIX' "$system" || fail "the system unit does not allow AF_UNIX"
user=$source/packaging/user/korvaned.service
grep -qx 'ExecStart=/usr/bin/korvaned --status %t/korvane/status.json' "$user" \
    || fail "the user unit's ExecStart is not the documented command"
grep -Eq '^(User|Group)=' "$user" && fail "the user unit names a user"

[ "$failures" -eq 0 ] || exit 1
echo "both units pass systemd-analyze verify; broken copies do not"
