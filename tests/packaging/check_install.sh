#!/bin/sh
# Installs a build tree with `cmake --install` under a prefix of its own in a
# temporary folder and checks what the service brings: korvaned in bin, its
# manual page, and the system and user units under lib/systemd with ExecStart
# naming the korvaned of that prefix, the rest of each unit as in the source.
# The build tree is left as it was found.
#
# usage: check_install.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
set -u

cmake=$1 build=$2 source=$3 version=$4

work_name=korvane-install
. "$(dirname "$0")/work_folder.sh"

# A prefix other than /usr, so that a unit left naming /usr/bin shows.
prefix=$work/opt/korvane
if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: cmake --install failed"
    exit 1
fi

[ -x "$prefix/bin/korvaned" ] || fail "no executable $prefix/bin/korvaned"
shown=$("$prefix/bin/korvaned" --version 2>&1)
[ "$shown" = "korvaned $version" ] || fail "the installed korvaned --version says \"$shown\""
if ! gzip -dc "$prefix/share/man/man8/korvaned.8.gz" 2>/dev/null | cmp -s - "$source/packaging/korvaned.8"; then
    fail "share/man/man8/korvaned.8.gz is not packaging/korvaned.8, gzip-compressed"
fi

# check INSTALLED SOURCE
check() {
    installed=$prefix/$1 original=$source/packaging/$2
    if [ ! -f "$installed" ]; then
        fail "no $1 under the prefix"
        return
    fi
    mode=$(stat -c %a "$installed")
    [ "$mode" = 644 ] || fail "$1 has mode $mode, not 644"
    grep -q "^ExecStart=$prefix/bin/korvaned " "$installed" \
        || fail "$1 does not run $prefix/bin/korvaned: $(grep '^ExecStart=' "$installed")"
    # Put /usr/bin back (in the drop-in example of the comments too): then
    # nothing else may differ.
    sed "s|ExecStart=$prefix/bin/korvaned |ExecStart=/usr/bin/korvaned |" "$installed" >"$work/unit"
    if ! cmp -s "$work/unit" "$original"; then
        fail "$1 differs from packaging/$2 beyond ExecStart:"
        diff -u "$original" "$work/unit"
    fi
}
check lib/systemd/system/korvaned.service korvaned.service
check lib/systemd/user/korvaned.service user/korvaned.service

[ "$failures" -eq 0 ] || exit 1
echo "cmake --install --prefix puts korvaned, its manual page and both units in place"
