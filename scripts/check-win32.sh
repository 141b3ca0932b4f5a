#!/usr/bin/env bash
# Compiles the Windows host (runner/win32, runner/common), its resources and the application's
# toolkit-free Windows platform code with the mingw-w64 cross compiler, so the Windows path keeps
# compiling on this platform.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/win32-check}"
mkdir -p "$out"
cxx=x86_64-w64-mingw32-g++-posix
command -v "$cxx" >/dev/null || cxx=x86_64-w64-mingw32-g++
windres=x86_64-w64-mingw32-windres

includes=(-I"$root/runner" -I"$root/engine/include")
for plugin in "$root"/plugins/*/include; do includes+=(-I"$plugin"); done

sources=("$root"/runner/common/*.cpp "$root"/runner/win32/*.cpp)
# The application's toolkit-free Windows platform code.
sources+=("$root"/app/core/platform/win32/installer_signature_win32.cpp
          "$root"/app/core/platform/win32/text_scale_win32.cpp
          "$root"/app/core/platform/win32/internet_settings_win32.cpp)
includes+=(-I"$root/app")
for source in "${sources[@]}"; do
    name="$(basename "$(dirname "$source")")_$(basename "${source%.cpp}")"
    "$cxx" -std=c++20 -municode -mwindows -DUNICODE -D_UNICODE -DNOMINMAX -Wall -Wextra -Werror \
        -Wno-unused-parameter -Wno-cast-function-type "${includes[@]}" -c "$source" -o "$out/$name.o"
done
# The version resource takes the application's version as the build gives it.
project_version="$(sed -n 's/^project(Velmorakinto VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
cmake -DPROJECT_VERSION="$project_version" -DVELMO_VERSION_HEADER="$out/velmo_version.h" \
    -P "$root/cmake/VelmoEnvironment.cmake"
(cd "$root/runner/win32" && "$windres" -I. -I"$out" Runner.rc -O coff -o "$out/Runner.res.o")
version_text="$(sed -n 's/^#define VELMO_VERSION_TEXT "\(.*\)"$/\1/p' "$out/velmo_version.h")"
if ! strings -el "$out/Runner.res.o" | grep -qxF "$version_text"; then
    echo "win32 host: the version resource does not hold the version $version_text" >&2
    exit 1
fi
echo "win32 host: ${#sources[@]} sources and the resources (version $version_text) compile"
