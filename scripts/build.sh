#!/usr/bin/env bash
# Configures and builds the project into build/ (or $VELMO_BUILD_DIR). VELMO_BUILD_TYPE picks the
# build type (RelWithDebInfo), VELMO_WERROR=ON makes warnings errors, VELMO_JOBS caps the parallel jobs;
# further arguments go to CMake.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMO_BUILD_DIR:-$root/build}"
export CCACHE_DIR="${CCACHE_DIR:-$root/.cache/ccache}"
# Every target compiles with a precompiled header, which ccache caches only when told to.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${VELMO_BUILD_TYPE:-RelWithDebInfo}" \
    -DVELMO_WERROR="${VELMO_WERROR:-OFF}" "$@"
cmake --build "$build" --parallel "${VELMO_JOBS:-$(nproc)}"
