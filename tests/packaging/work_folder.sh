# Sourced by the packaging checks, with $build naming the build tree and
# $work_name the temporary folder's prefix: makes $work, removed at the end,
# and puts back the install_manifest.txt that an install step (cmake
# --install, or cpack's) writes into the build tree. fail() counts a failure
# in $failures.

work=$(mktemp -d "${TMPDIR:-/tmp}/$work_name-XXXXXX") || exit 1
manifest=$build/install_manifest.txt
[ -e "$manifest" ] && cp -p "$manifest" "$work/manifest.saved"
cleanup() {
    if [ -e "$work/manifest.saved" ]; then
        cp -p "$work/manifest.saved" "$manifest"
    else
        rm -f "$manifest"
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
