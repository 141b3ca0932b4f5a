#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $VELMO_SANITIZE_BUILD_DIR) and runs them through CTest; any finding fails its test. Expects the
# packages of scripts/setup.sh. Further arguments go to CTest (e.g. -R BoxStoreTest).
# VELMO_SANITIZE_FULL=ON (what scripts/test.sh sets) makes it the only build of a full check: the
# benchmarks are compiled too, the layer checks follow VELMO_CHECK_LAYERS and their tests run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMO_SANITIZE_BUILD_DIR:-$root/build-asan}"

# Compiled for build speed like the CI build (no optimisation, no debug information).
if [ "${VELMO_SANITIZE_FULL:-OFF}" = ON ]; then
    # Headers are checked in batches and each test binary runs as one process: both cut the
    # time the checks spend starting compilers and instrumented processes.
    options=(-DVELMO_BUILD_BENCH=ON -DVELMO_CHECK_LAYERS="${VELMO_CHECK_LAYERS:-OFF}"
             -DVELMO_HEADER_CHECK_BATCH=16 -DVELMO_TEST_PER_BINARY=ON)
    filter=()
else
    # Only the tests and what they start; the layer probes are build checks of the full run.
    options=(-DVELMO_BUILD_BENCH=OFF -DVELMO_HEADER_CHECK_BATCH=1 -DVELMO_TEST_PER_BINARY=OFF)
    filter=(--label-exclude layers)
fi
VELMO_BUILD_DIR="$build" VELMO_BUILD_TYPE=Ci "$root/scripts/build.sh" \
    -DVELMO_SANITIZE=ON -DVELMO_BUILD_TESTS=ON "${options[@]}"

# The options reach every process a test starts (the host, the writers it kills). The first
# finding ends the process with a failure; leaks are checked when a test binary ends
# (tests/support/test_main.cpp) against the suppressions in tests/lsan_suppressions.txt.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan_suppressions.txt:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300 "${filter[@]}" "$@"
