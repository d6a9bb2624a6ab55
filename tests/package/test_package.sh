#!/usr/bin/env bash
# The Debian package and make install of this source tree.
#   test_package.sh SOURCE WORK VERSION "PROGRAMS"
# WORK keeps the package's build directory between runs (an incremental
# build) and leaves the unpacked package in WORK/root for the window test.
# Debian's own checks of a package, lintian and hardening-check, must pass
# (packaging/README.md lists any tag that is left, and why).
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
for needed in adduser debconf; do
    grep -qxF "$needed" <<<"$depends_names" || fail "Depends lacks $needed: $depends"
done
# pptb-bench's robot presses keys through XTest: its X libraries are named.
for unwanted in -dev libasan libubsan libgtest libbenchmark zlib1g; do
    [[ "$depends" != *"$unwanted"* ]] || fail "Depends names $unwanted: $depends"
done

# ---- the files ----
# The documentation of a station, as in docs/, with the pictures it shows.
station_docs=(guide.md formats.md lab.md timing.md fidelity.md database.md)
mapfile -t doc_pictures < <(cd "$source_dir/docs" &&
    grep -oh '](screens/[^)/]*\.png)' "${station_docs[@]}" | sed 's/^](\(.*\))$/\1/' | sort -u)
# pptb-bench's programs: those of its station parts (q and f).
mapfile -t bench_programs < <(sed -n "/^parts_table='/,/^'/p" "$source_dir/bench/pptb_bench.sh" |
    awk '$2 == "q" || $2 == "f"' | grep -o 'bench_[a-z_]*' | sort -u)
[[ ${#bench_programs[@]} -ge 7 ]] || fail "pptb-bench's parts name only: ${bench_programs[*]}"
# The regular files under PREFIX, with their modes, as "MODE PATH" lines;
# the limits file of the group pptb with the prefix /usr alone.
expected_files() {
    local prefix=$1 p
    for p in "${programs[@]}" pptb-bench; do echo "-rwxr-xr-x $prefix/bin/$p"; done
    for p in "${programs[@]}" pptb-bench; do echo "-rw-r--r-- $prefix/share/man/man1/$p.1.gz"; done
    for p in "${bench_programs[@]}" with-xvfb with-pulse with-pipewire; do echo "-rwxr-xr-x $prefix/libexec/pptb/$p"; done
    [[ "$prefix" == ./usr ]] && echo "-rw-r--r-- ./etc/security/limits.d/pptb.conf"
    echo "-rw-r--r-- $prefix/share/applications/pptb.desktop"
    for f in copyright changelog.gz "${station_docs[@]}"; do
        echo "-rw-r--r-- $prefix/share/doc/pptb/$f"
    done
    for f in "${doc_pictures[@]}"; do echo "-rw-r--r-- $prefix/share/doc/pptb/$f"; done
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
doc=$share/doc/pptb

# ---- Debian's checks ----
# lintian, every tag shown: none may be an error or a warning, none may be
# about hardening or the copyright file, and each one left is listed in
# packaging/README.md.
notes=$source_dir/packaging/README.md
if ! command -v lintian >/dev/null || ! command -v hardening-check >/dev/null; then
    fail "lintian or hardening-check is not installed (tools/setup.sh test installs them)"
else
    tags=$(lintian -I -E --pedantic --tag-display-limit 0 "$deb" 2>"$work/lintian.err")
    status=$?
    [[ $status -le 1 ]] || fail "lintian did not run (exit $status): $(cat "$work/lintian.err")"
    while read -r level _ tag _; do
        [[ -n "$level" ]] || continue
        case $level in
            E: | W:) fail "lintian: $level $tag" ;;
        esac
        [[ "$tag" != *hardening* && "$tag" != *copyright* ]] || fail "lintian: $level $tag"
        grep -qF -- "- \`$tag\`" "$notes" || fail "lintian's tag $tag is not listed in packaging/README.md"
    done <<<"$tags"
    [[ -z "$tags" ]] || echo "lintian's tags:"$'\n'"$tags"
    # Control-flow protection cannot be had on Debian 12 (packaging/README.md).
    binaries=()
    for p in "${programs[@]}"; do binaries+=("$root/usr/bin/$p"); done
    for p in "${bench_programs[@]}"; do binaries+=("$root/usr/libexec/pptb/$p"); done
    for b in "${binaries[@]}"; do
        p=${b#"$root"}
        report=$(hardening-check --nocfprotection "$b") || fail "hardening-check $p:"$'\n'"$report"
        sections=$(readelf -S -W "$b")
        for section in .symtab .comment .debug_info; do
            [[ "$sections" != *" $section "* ]] || fail "$p keeps its $section section"
        done
    done
fi

# ---- real-time priority for the group pptb ----
# The control files of the maintainer scripts and the debconf question; the
# limits file a conffile; no file capabilities on any program.
control=$work/control
rm -rf "$control"
dpkg-deb -e "$deb" "$control" || fail "dpkg-deb -e"
for f in conffiles templates config postinst postrm; do
    [[ -f "$control/$f" ]] || fail "the package has no control file $f"
done
for f in config postinst postrm; do
    [[ "$(stat -c %a "$control/$f" 2>/dev/null)" == 755 ]] || fail "control file $f is not 0755"
    sh -n "$control/$f" || fail "control file $f is not a shell script"
done
[[ "$(cat "$control/conffiles" 2>/dev/null)" == /etc/security/limits.d/pptb.conf ]] ||
    fail "conffiles: $(cat "$control/conffiles" 2>/dev/null)"
grep -qx 'Template: pptb/realtime' "$control/templates" && grep -qx 'Default: true' "$control/templates" ||
    fail "the question pptb/realtime, yes by default, is not in the templates"
grep -Eq '^@pptb +- +rtprio +[1-9][0-9]*$' "$root/etc/security/limits.d/pptb.conf" &&
    grep -Eq '^@pptb +- +memlock +unlimited$' "$root/etc/security/limits.d/pptb.conf" ||
    fail "the limits file does not give @pptb rtprio and memlock"
if command -v getcap >/dev/null; then
    capabilities=$(getcap -r "$root" 2>/dev/null)
    [[ -z "$capabilities" ]] || fail "file capabilities: $capabilities"
fi

# pptb-bench from the unpacked root: its parts and its usage.
parts=$("$root/usr/bin/pptb-bench" --list) || fail "pptb-bench --list: exit $?"
for part in delay_drift present speed_growth idle_cpu sound_lead loopback; do
    grep -qx "$part" <<<"$parts" || fail "pptb-bench has no part $part: $parts"
done
"$root/usr/bin/pptb-bench" --no-such-option >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "pptb-bench with a wrong option does not exit with 2"

# The changelog names this version at its top, in Debian's format.
changelog_version=$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version 2>&1)
[[ "$changelog_version" == "$version" ]] || fail "the changelog's latest version: $changelog_version"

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
    # the five settings files and the lab-name.txt that names the lab
    [[ $(ls "$home/pptb-lab" | wc -l) -eq 6 && -f "$home/pptb-lab/lab-name.txt" ]] || fail "the desktop entry's lab: $(ls "$home/pptb-lab")"
    rm -rf "$home"
fi
for p in "${programs[@]}" pptb-bench; do
    page=$share/man/man1/$p.1.gz
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [[ -z "$warnings" ]] || fail "$p(1): $warnings"
    zcat "$page" | grep -q "$version" || fail "$p(1) does not give the version $version"
done
zcat "$share/man/man1/pptb.1.gz" | grep -q -- "/usr/share/pptb/sans.jhf" || fail "pptb(1) does not name /usr/share/pptb"
icon_head=$(od -An -tx1 -N24 "$share/icons/hicolor/128x128/apps/pptb.png" | tr -d ' \n')
[[ "$icon_head" == 89504e470d0a1a0a0000000d49484452000000800000008* ]] || fail "the icon is not a 128x128 PNG: $icon_head"
copyright_problems=$("$source_dir/tests/package/check_copyright.sh" "$doc/copyright" \
    "$source_dir/LICENSE" "$source_dir/docs/fonts.md") || fail "the copyright file:"$'\n'"$copyright_problems"

# The documentation: as in docs/, every link and picture found beside it,
# and named where the programs send a reader.
for f in "${station_docs[@]}" "${doc_pictures[@]}"; do
    cmp -s "$source_dir/docs/$f" "$doc/$f" || fail "the installed $f differs from docs/$f"
done
for f in "${station_docs[@]}"; do
    while read -r target; do
        target=${target%%#*}
        [[ -z "$target" || "$target" == *://* || "$target" == mailto:* ]] && continue
        [[ -e "$doc/$target" ]] || fail "$f links to $target, which is not installed"
    done < <(grep -o '](\([^)]*\))' "$doc/$f" | sed 's/^](\(.*\))$/\1/')
    zcat "$share/man/man1/pptb.1.gz" | grep -qF "/usr/share/doc/pptb/$f" || fail "pptb(1) does not name /usr/share/doc/pptb/$f"
done
# The data dictionary is read by a lab without the source tree: it points
# at no source file.
source_paths=$(grep -noE '(^|[^A-Za-z0-9_/.-])(src|tools|tests|bench|cmake)/[A-Za-z0-9_./-]+' "$doc/formats.md")
[[ -z "$source_paths" ]] || fail "formats.md names files of the source tree: $source_paths"
named_docs() { grep -o '/usr/share/doc/pptb/[A-Za-z0-9_.-]*'; }
for p in "${programs[@]}" pptb-bench; do
    for named in $(zcat "$share/man/man1/$p.1.gz" | named_docs); do
        [[ -e "$root$named" ]] || fail "$p(1) names $named, which is not installed"
    done
done
if [[ " ${programs[*]} " == *" pptb-data "* ]]; then
    help=$("$root/usr/bin/pptb-data" --help)
    [[ "$help" == *"/usr/share/doc/pptb/formats.md"* ]] || fail "pptb-data --help does not name formats.md: $help"
    for named in $(named_docs <<<"$help"); do
        [[ -e "$root$named" ]] || fail "pptb-data --help names $named, which is not installed"
    done
fi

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
for p in "${programs[@]}"; do
    zcat "$destdir/opt/pptb/share/man/man1/$p.1.gz" | grep -q -- "/opt/pptb/share/doc/pptb/" ||
        fail "$p(1) of make install does not name its documentation under its prefix"
done
if [[ " ${programs[*]} " == *" pptb-data "* ]]; then
    "$destdir/opt/pptb/bin/pptb-data" --help | grep -q -- "/opt/pptb/share/doc/pptb/formats.md" ||
        fail "pptb-data --help of make install does not name its prefix"
fi
"$destdir/opt/pptb/bin/pptb" --new-lab "$work/lab2" >/dev/null || fail "the installed pptb --new-lab"

# ---- make install under a prefix, the program moved away from it ----
# With no share/pptb beside its bin directory, the program finds font 3 in
# the configured prefix.
prefix=$work/prefix
rm -rf "$prefix" "$work/moved"
if ! make -s -C "$source_dir" install RELEASE="$build" PREFIX="$prefix" DESTDIR= JOBS=$jobs \
    >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "make install PREFIX=$prefix"
fi
mkdir -p "$work/moved/bin" && cp "$prefix/bin/pptb" "$work/moved/bin/pptb"
report=$(cd "$lab" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio \
    "$source_dir/tools/with_xvfb.sh" "$work/moved/bin/pptb" --check 2>/dev/null)
status=$?
if [[ $status -eq 77 ]]; then
    echo "no Xvfb: the moved program's pptb --check not run"
else
    grep -qx "font 3 sans.jhf: found in $prefix/share/pptb" <<<"$report" ||
        fail "the moved program does not find font 3 in its configured prefix: $report"
fi
rm -rf "$work/lab" "$work/lab2" "$prefix" "$work/moved"

# ---- the maintainer of a lab's own package ----
original=$(field Maintainer)
lab_maintainer="Sports Lab <pptb@lab.example.org>"
for maintainer in "$lab_maintainer" "$original"; do
    if ! make -s -C "$source_dir" package PACKAGE="$build" JOBS=$jobs PPTB_MAINTAINER="$maintainer" \
        >"$work/package.log" 2>&1; then
        cat "$work/package.log"
        fail "make package PPTB_MAINTAINER=\"$maintainer\""
    fi
    [[ "$(field Maintainer)" == "$maintainer" ]] ||
        fail "make package PPTB_MAINTAINER=\"$maintainer\" gave Maintainer: $(field Maintainer)"
done
# One without a mail domain stops the configuration.
rm -rf "$work/bad-maintainer"
out=$(cmake -S "$source_dir" -B "$work/bad-maintainer" -DPPTB_TESTS=OFF -DPPTB_BENCH=OFF \
    "-DPPTB_MAINTAINER=pptb <pptb@localhost>" 2>&1)
status=$?
out=$(tr -s ' \n' '  ' <<<"$out")
[[ $status -ne 0 && "$out" == *'PPTB_MAINTAINER "pptb <pptb@localhost>" is not'* ]] ||
    fail "a maintainer without a mail domain was taken (exit $status): $out"
rm -rf "$work/bad-maintainer"

[[ $failures -eq 0 ]] && echo "package $(basename "$deb") and make install: all checks passed"
[[ $failures -eq 0 ]]
