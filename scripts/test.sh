#!/usr/bin/env bash
# Sets up, checks the formatting, builds and runs every test: the test binaries through CTest, the
# Windows host's cross compile check, then the tests again built with the sanitizers
# (scripts/test-sanitizers.sh; VELMO_SANITIZE=OFF leaves that out).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMO_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/check-format.sh"
"$root/scripts/build.sh" -DVELMO_CHECK_LAYERS="${VELMO_CHECK_LAYERS:-OFF}"
"$root/scripts/check-win32.sh" "$build/win32-check"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
if [ "${VELMO_SANITIZE:-ON}" != OFF ]; then
    "$root/scripts/test-sanitizers.sh"
fi
