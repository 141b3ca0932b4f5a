#!/usr/bin/env bash
# Compiles the Windows host (runner/win32, runner/common) and its resources with the mingw-w64
# cross compiler, so the Windows path keeps compiling on this platform.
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
for source in "${sources[@]}"; do
    name="$(basename "$(dirname "$source")")_$(basename "${source%.cpp}")"
    "$cxx" -std=c++20 -municode -mwindows -DUNICODE -D_UNICODE -DNOMINMAX -Wall -Wextra -Werror \
        -Wno-unused-parameter -Wno-cast-function-type "${includes[@]}" -c "$source" -o "$out/$name.o"
done
(cd "$root/runner/win32" && "$windres" -I. Runner.rc -O coff -o "$out/Runner.res.o")
echo "win32 host: ${#sources[@]} sources and the resources compile"
