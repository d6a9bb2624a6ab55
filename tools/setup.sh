#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing pptb need.
# Only missing packages are installed, without questions.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libsdl2-dev zlib1g-dev
    hershey-fonts-data console-setup-linux
    googletest libgtest-dev libbenchmark-dev
    xvfb libx11-dev libxtst-dev xdotool x11-utils
)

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
