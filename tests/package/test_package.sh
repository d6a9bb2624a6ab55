#!/usr/bin/env bash
# The Debian package and make install of this source tree.
#   test_package.sh SOURCE WORK VERSION "PROGRAMS"
# WORK keeps the package's build directory between runs (an incremental
# build) and leaves the unpacked package in WORK/root for the window test.
set -u
source_dir=$1
work=$2
version=$3
read -r -a programs <<<"$4"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# A make of its own, not a part of the make that may run the tests.
unset MAKEFLAGS MFLAGS MAKELEVEL
jobs=4
mkdir -p "$work"

# ---- make package ----
build=$work/build
if ! make -s -C "$source_dir" package PACKAGE="$build" JOBS=$jobs >"$work/package.log" 2>&1; then
    cat "$work/package.log"
    echo "FAIL: make package"
    exit 1
fi
arch=$(dpkg --print-architecture)
deb=$build/pptb_${version}_${arch}.deb
[[ -f "$deb" ]] || { ls "$build"; echo "FAIL: no $deb"; exit 1; }

# ---- control fields ----
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == pptb ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$version" ]] || fail "Version: $(field Version)"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ "$(field Section)" == science ]] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ -n "$(field Installed-Size)" ]] || fail "no Installed-Size"
description=$(field Description)
[[ "$(head -n 1 <<<"$description")" == "perceptual and psychomotor test battery" ]] ||
    fail "Description's summary: $(head -n 1 <<<"$description")"
[[ $(wc -l <<<"$description") -ge 5 ]] || fail "Description without a long text"
depends=$(field Depends)
depends_names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
for needed in libc6 libsdl2-2.0-0 libstdc++6; do
    grep -qxF "$needed" <<<"$depends_names" || fail "Depends lacks $needed: $depends"
done
for unwanted in -dev libasan libubsan libgtest libbenchmark libx11 libxtst zlib1g; do
    [[ "$depends" != *"$unwanted"* ]] || fail "Depends names $unwanted: $depends"
done

# ---- the files ----
# The regular files under PREFIX, with their modes, as "MODE PATH" lines.
expected_files() {
    local prefix=$1 p
    for p in "${programs[@]}"; do echo "-rwxr-xr-x $prefix/bin/$p"; done
    for p in "${programs[@]}"; do echo "-rw-r--r-- $prefix/share/man/man1/$p.1.gz"; done
    echo "-rw-r--r-- $prefix/share/applications/pptb.desktop"
    echo "-rw-r--r-- $prefix/share/doc/pptb/copyright"
    echo "-rw-r--r-- $prefix/share/icons/hicolor/128x128/apps/pptb.png"
    for f in colors.dat color.dat sounds.dat sound.dat speed.dat; do
        echo "-rw-r--r-- $prefix/share/pptb/example-settings/$f"
    done
    echo "-rw-r--r-- $prefix/share/pptb/sans.jhf"
}
want=$(expected_files ./usr | sort -k 2)
seen=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $6 }' | sort -k 2)
if [[ "$seen" != "$want" ]]; then
    fail "the package's files differ from the expected ones:"
    diff <(echo "$want") <(echo "$seen")
fi
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print "FAIL: not root/root: " $0; exit 1 }' || failures=$((failures + 1))

# ---- unpacked into a scratch root ----
root=$work/root
rm -rf "$root"
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x"; exit 1; }
pptb=$root/usr/bin/pptb
share=$root/usr/share

# Run from the unpacked root: a new lab holds the shipped example settings.
lab=$work/lab
rm -rf "$lab"
out=$("$pptb" --new-lab "$lab") || fail "pptb --new-lab: exit $?"
for f in colors.dat color.dat sounds.dat sound.dat speed.dat; do
    cmp -s "$lab/$f" "$share/pptb/example-settings/$f" || fail "the new lab's $f differs from the package's"
    [[ "$out" == *"wrote $lab/$f"* ]] || fail "pptb --new-lab did not say it wrote $f: $out"
done
[[ ! -e "$lab/sans.jhf" ]] || fail "the new lab got a font file"
out=$("$pptb" --new-lab "$lab") || fail "pptb --new-lab on a full lab: exit $?"
[[ "$out" != *wrote* ]] || fail "pptb --new-lab wrote over a lab: $out"
"$pptb" --new-lab >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "pptb --new-lab without a directory does not exit with 2"
[[ "$("$pptb" --version)" == "pptb $version" ]] || fail "pptb --version: $("$pptb" --version)"
"$pptb" --help | grep -q -- "--new-lab DIR" || fail "pptb --help does not show --new-lab"
if [[ " ${programs[*]} " == *" pptb-data "* ]]; then
    "$root/usr/bin/pptb-data" --help >/dev/null || fail "pptb-data --help: exit $?"
    [[ "$("$root/usr/bin/pptb-data" --version)" == "pptb-data $version" ]] ||
        fail "pptb-data --version: $("$root/usr/bin/pptb-data" --version)"
fi

# The installed pptb --check in the new lab, on a virtual X server: font 3
# from the installed data, the five example settings, a visit can be run.
report=$(cd "$lab" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio \
    "$source_dir/tools/with_xvfb.sh" "$pptb" --check 2>/dev/null)
status=$?
if [[ $status -eq 77 ]]; then
    echo "no Xvfb: pptb --check not run"
else
    [[ $status -eq 0 ]] || fail "pptb --check in the new lab: exit $status"$'\n'"$report"
    grep -qx "font 3 sans.jhf: found in $root/usr/share/pptb" <<<"$report" ||
        fail "pptb --check does not find the installed font 3: $report"
    [[ $(grep -c "^settings .*: found$" <<<"$report") -eq 5 ]] || fail "pptb --check: the settings: $report"
fi

# The desktop entry, the manual pages, the icon, the copyright file.
desktop-file-validate "$share/applications/pptb.desktop" || fail "desktop-file-validate"
# The entry's command, with the program's start replaced by pwd: it makes
# the lab in the home directory and starts the program there.
command=$(sed -n 's/^Exec=sh -c "\(.*\)"$/\1/p' "$share/applications/pptb.desktop")
if [[ "$command" != *"exec pptb" ]]; then
    fail "the desktop entry's command does not end by starting pptb: $command"
else
    home=$work/home
    rm -rf "$home" && mkdir -p "$home"
    where=$(HOME=$home PATH=$root/usr/bin:$PATH sh -c "${command%exec pptb}pwd")
    [[ "$where" == "$home/pptb-lab" ]] || fail "the desktop entry starts pptb in \"$where\""
    [[ $(ls "$home/pptb-lab" | wc -l) -eq 5 ]] || fail "the desktop entry's lab: $(ls "$home/pptb-lab")"
    rm -rf "$home"
fi
for p in "${programs[@]}"; do
    page=$share/man/man1/$p.1.gz
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [[ -z "$warnings" ]] || fail "$p(1): $warnings"
    zcat "$page" | grep -q "$version" || fail "$p(1) does not give the version $version"
done
zcat "$share/man/man1/pptb.1.gz" | grep -q -- "/usr/share/pptb/sans.jhf" || fail "pptb(1) does not name /usr/share/pptb"
icon_head=$(od -An -tx1 -N24 "$share/icons/hicolor/128x128/apps/pptb.png" | tr -d ' \n')
[[ "$icon_head" == 89504e470d0a1a0a0000000d49484452000000800000008* ]] || fail "the icon is not a 128x128 PNG: $icon_head"
for notice in "MIT License" "Hershey" "James Hurt" "Dmitry Bolkhovityanov"; do
    grep -q "$notice" "$share/doc/pptb/copyright" || fail "the copyright file lacks \"$notice\""
done

# ---- make install with PREFIX and DESTDIR ----
destdir=$work/destdir
rm -rf "$destdir"
if ! make -s -C "$source_dir" install RELEASE="$build" PREFIX=/opt/pptb DESTDIR="$destdir" JOBS=$jobs \
    >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "make install"
fi
want=$(expected_files ./opt/pptb | sort -k 2)
seen=$(cd "$destdir" && find . -type f -printf '%M ./%P\n' | sort -k 2)
if [[ "$seen" != "$want" ]]; then
    fail "make install DESTDIR=... wrote other files:"
    diff <(echo "$want") <(echo "$seen")
fi
zcat "$destdir/opt/pptb/share/man/man1/pptb.1.gz" | grep -q -- "/opt/pptb/share/pptb/sans.jhf" ||
    fail "pptb(1) of make install does not name its prefix"
"$destdir/opt/pptb/bin/pptb" --new-lab "$work/lab2" >/dev/null || fail "the installed pptb --new-lab"
rm -rf "$work/lab" "$work/lab2"

[[ $failures -eq 0 ]] && echo "package $(basename "$deb") and make install: all checks passed"
[[ $failures -eq 0 ]]
