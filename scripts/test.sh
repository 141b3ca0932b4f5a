#!/usr/bin/env bash
# Sets up, checks the formatting and the Windows host's cross compile, then builds everything once
# and runs every test through CTest. By default that one build is the sanitizer build
# (scripts/test-sanitizers.sh with VELMO_SANITIZE_FULL=ON: AddressSanitizer and
# UndefinedBehaviorSanitizer, the benchmarks compiled, the layer checks when VELMO_CHECK_LAYERS is
# ON), so every test runs under the sanitizers; VELMO_SANITIZE=OFF builds and tests `build/`
# without them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMO_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/check-format.sh"
"$root/scripts/check-win32.sh" "$build/win32-check"
if [ "${VELMO_SANITIZE:-ON}" != OFF ]; then
    VELMO_SANITIZE_FULL=ON exec "$root/scripts/test-sanitizers.sh"
fi
"$root/scripts/build.sh" -DVELMO_CHECK_LAYERS="${VELMO_CHECK_LAYERS:-OFF}"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300
