#!/usr/bin/env bash
# Installs the Debian packages that pptb needs. Only missing packages are
# installed, without questions.
#   tools/setup.sh run    what building and running the program needs
#   tools/setup.sh test   that, and the tools of the tests and benchmarks
set -euo pipefail

what=${1:-test}

# The compiler and build tools; SDL2 for the window, sound and input; the
# X server's Present extension (xcb) for frames on the refresh; zlib for the
# PNG files of pptb_screens; the Hershey fonts and the console font of the
# text; ALSA's library for the tone straight to a sound card; the X
# libraries with XTest of the robot, which pptb-bench of the package uses;
# libpq, PostgreSQL's client library, for pptb-data push.
run_packages=(
    build-essential cmake pkg-config
    libsdl2-dev libpulse-dev libxcb-present-dev zlib1g-dev
    libasound2-dev
    hershey-fonts-data console-setup-linux
    libx11-dev libxtst-dev
    libpq-dev
)
# GoogleTest for the tests on the simulated machine; the virtual X server
# and the X libraries with XTest of the robot; clang and its run-time
# libraries for the fuzz targets; Debian's checks of the package (lintian,
# and hardening-check of devscripts); the browser and the PDF tools that
# check pptb-data's report (and the DejaVu fonts the report names, which the
# package depends on), and R and pandas for the README's lines; PipeWire with
# its PulseAudio service and session manager, Debian 12's desktop sound
# server, for the sound tests on it (tools/with_pipewire.sh); ALSA's
# PulseAudio plugin, the ALSA device of the sound tests (onto a private null
# sink); the PostgreSQL server that the push tests start for themselves.
test_packages=(
    libgtest-dev
    xvfb
    clang libclang-rt-dev
    stress-ng
    pulseaudio pulseaudio-utils
    pipewire pipewire-pulse wireplumber
    libasound2-plugins
    desktop-file-utils man-db
    lintian devscripts
    chromium poppler-utils fonts-dejavu-core
    r-base-core python3-pandas
    postgresql
)

case "$what" in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: tools/setup.sh run|test" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing Debian packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    sudo=()
else
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
