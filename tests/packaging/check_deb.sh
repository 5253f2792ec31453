#!/bin/sh
# Builds the Debian package from a build tree with cpack, into a folder of its
# own, and checks what it holds: every installed file at its path with its
# mode and its content, stripped programs that run, a control file with the
# package's name, version and the dependencies found by dpkg-shlibdeps, and
# the maintainer scripts that make the korvane user.
# Nothing is installed; the build tree is left as it was found.
#
# usage: check_deb.sh CPACK BUILD_DIR SOURCE_DIR VERSION
# Exit status 77 (skipped) where cpack or dpkg-deb is missing.
set -u

cpack=$1 build=$2 source=$3 version=$4

if [ ! -x "$cpack" ] || ! command -v dpkg-deb >/dev/null 2>&1 || ! command -v dpkg >/dev/null 2>&1; then
    echo "skipped: cpack, dpkg or dpkg-deb is missing"
    exit 77
fi

work_name=korvane-deb
. "$(dirname "$0")/work_folder.sh"

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
fi

arch=$(dpkg --print-architecture)
deb=$work/out/korvane_${version}_${arch}.deb
if [ ! -f "$deb" ]; then
    cat "$work/cpack.log"
    ls -l "$work/out"
    echo "FAIL: no $(basename "$deb")"
    exit 1
fi

# Contents: exactly these files, owned by root, with these modes.
pictures=$source/src/ui/pictures
expected="-rwxr-xr-x ./usr/bin/korvane -
-rwxr-xr-x ./usr/bin/korvanectl -
-rwxr-xr-x ./usr/bin/korvaned -
-rw-r--r-- ./usr/lib/systemd/system/korvaned.service $source/packaging/korvaned.service
-rw-r--r-- ./usr/lib/systemd/user/korvaned.service $source/packaging/user/korvaned.service
-rw-r--r-- ./usr/share/applications/korvane.desktop $source/packaging/korvane.desktop
-rw-r--r-- ./usr/share/icons/hicolor/16x16/apps/korvane.png $pictures/properties-16.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/korvane.png $pictures/properties-32.png
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/korvane.svg $pictures/properties.svg
-rw-r--r-- ./usr/share/man/man1/korvanectl.1.gz -
-rw-r--r-- ./usr/share/man/man8/korvaned.8.gz -"
if ! dpkg-deb -c "$deb" >"$work/contents"; then
    fail "dpkg-deb -c cannot read the package"
fi
grep -v '^d' "$work/contents" | awk '{ print $1, $2, $6 }' | sort >"$work/files"
echo "$expected" | awk '{ print $1, "root/root", $2 }' | sort >"$work/files.expected"
if ! cmp -s "$work/files" "$work/files.expected"; then
    fail "the package's files differ from the expected ones (- expected, + found):"
    diff -u "$work/files.expected" "$work/files" | tail -n +3
fi
if grep -v '^d' "$work/contents" | grep -q ' -> '; then
    fail "the package holds links"
fi

# The files themselves, unpacked into the work folder.
root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x cannot unpack the package"
echo "$expected" | while read -r mode path original; do
    [ "$original" = "-" ] && continue
    cmp -s "$root/$path" "$original" || echo "FAIL: $path is not $original"
done >"$work/content-failures"
if [ -s "$work/content-failures" ]; then
    cat "$work/content-failures"
    failures=$((failures + 1))
fi
for page in man1/korvanectl.1 man8/korvaned.8; do
    if ! gzip -dc "$root/usr/share/man/$page.gz" 2>/dev/null | cmp -s - "$source/packaging/${page#*/}"; then
        fail "$page.gz is not packaging/${page#*/}, gzip-compressed"
    fi
done
# The units run the packaged korvaned.
for unit in system user; do
    grep -q '^ExecStart=/usr/bin/korvaned ' "$root/usr/lib/systemd/$unit/korvaned.service" \
        || fail "the $unit unit does not run /usr/bin/korvaned"
done
for program in korvane korvanectl korvaned; do
    if ! head -c 4 "$root/usr/bin/$program" | od -An -c | grep -q 'E   L   F'; then
        fail "/usr/bin/$program is not an ELF program"
    elif command -v readelf >/dev/null 2>&1 && readelf -S "$root/usr/bin/$program" | grep -q '\.debug_info'; then
        fail "/usr/bin/$program is not stripped"
    fi
done
shown=$("$root/usr/bin/korvanectl" --version 2>&1)
[ "$shown" = "korvanectl $version" ] || fail "the packaged korvanectl --version says \"$shown\""
shown=$("$root/usr/bin/korvaned" --version 2>&1)
[ "$shown" = "korvaned $version" ] || fail "the packaged korvaned --version says \"$shown\""

# Control file.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = korvane ] || fail "Package is \"$(field Package)\""
[ "$(field Version)" = "$version" ] || fail "Version is \"$(field Version)\", not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is \"$(field Architecture)\", not $arch"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
field Installed-Size | grep -Eq '^[1-9][0-9]*$' || fail "Installed-Size is \"$(field Installed-Size)\""
depends=$(field Depends)
# One entry per package, split at the commas.
echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ *$//' >"$work/depends"
grep -qx 'qt6-qpa-plugins' "$work/depends" || fail "Depends lacks qt6-qpa-plugins: $depends"
# postinst makes the korvane user with adduser.
grep -qx 'adduser' "$work/depends" || fail "Depends lacks adduser: $depends"
# dpkg-shlibdeps gives each library's package with the least version that
# provides the symbols used; without it only the line above would be there.
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    name=$(printf '%s' "$package" | sed 's/[.+]/\\&/g')
    grep -Eq "^$name \\(>= [0-9][^)]*\\)$" "$work/depends" \
        || fail "Depends lacks a versioned $package from dpkg-shlibdeps: $depends"
done
# Maintainer scripts: postinst, prerm and postrm, executable, as in the
# source, valid sh; no preinst. Of the three, only postinst makes the user,
# only postrm removes it, and none enables or starts the service.
control=$work/control
dpkg-deb -e "$deb" "$control" || fail "dpkg-deb -e cannot unpack the control files"
[ -e "$control/preinst" ] && fail "the package has a preinst"
for script in postinst prerm postrm; do
    if [ ! -f "$control/$script" ]; then
        fail "the package has no $script"
        continue
    fi
    mode=$(stat -c %a "$control/$script")
    [ "$mode" = 755 ] || fail "$script has mode $mode, not 755"
    cmp -s "$control/$script" "$source/packaging/debian/$script" || fail "$script is not packaging/debian/$script"
    head -n 1 "$control/$script" | grep -qx '#! */bin/sh' || fail "$script is not a /bin/sh script"
    sh -n "$control/$script" || fail "$script is not valid sh"
    grep -Eq 'systemctl[^#]* (enable|start|restart|try-restart)' "$control/$script" \
        && fail "$script enables or starts korvaned"
done
grep -q 'adduser --system' "$control/postinst" || fail "postinst does not make a system user"
grep -q 'daemon-reload' "$control/postinst" || fail "postinst does not reload systemd"
grep -q 'deluser --system' "$control/postrm" || fail "postrm does not remove the user"
grep -q 'adduser\|deluser' "$control/prerm" && fail "prerm makes or removes users"

if [ "$failures" -ne 0 ]; then
    echo "--- dpkg-deb -I"
    dpkg-deb -I "$deb"
    echo "--- dpkg-deb -c"
    cat "$work/contents"
    exit 1
fi
echo "$(basename "$deb"): $(wc -l <"$work/files") files, Depends: $depends"
