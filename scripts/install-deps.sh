#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build lld pkg-config ccache
    patch   # applies the VST3 wrapper's mend at configure time
    juce-modules-source
    libgtest-dev libgmock-dev libbenchmark-dev
    libfftw3-dev
    fonts-crosextra-carlito fonts-lato fonts-urw-base35
    xvfb xauth libxtst-dev
    clang-format-14
    clang libclang-rt-14-dev   # the compiler, its sanitizers and libFuzzer
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
