#!/usr/bin/env bash
# Installs every Debian package the project needs. Non-interactive and idempotent; uses sudo
# when not run as root.
set -euo pipefail

packages=(
    # toolchain
    cmake ninja-build g++ ccache pkg-config
    # the message catalog generator
    python3
    # Qt 6 and the libraries over it
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-tools-dev-tools libgl-dev
    libqt6opengl6-dev
    qcoro-qt6-dev qtkeychain-qt6-dev
    # the kit's SVG icons and flags
    qt6-svg-dev
    # the web view of the cloud drive's authorization window
    qt6-webengine-dev
    # the box store's database
    libsqlite3-dev
    # time zone data: local date-times and the tests on the days when the clocks change
    tzdata
    # the credential store's Secret Service (the keychain test runs its own private session)
    libsecret-1-0 gnome-keyring dbus-daemon dbus-bin
    # JSON and text
    libboost-json1.81-dev libicu-dev
    # stack lines of the start-up error screen
    libboost-stacktrace1.81-dev
    # the media engine
    libmpv-dev ffmpeg
    # headless video output tests: an X server with Mesa's software OpenGL
    xvfb xauth libgl1-mesa-dri libegl-mesa0 libglx-mesa0
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # the formatter of scripts/format.sh and scripts/check-format.sh, one version for everyone
    clang-format-19
    # the Windows host's cross compile check
    g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "setup: all packages are installed"
    exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
