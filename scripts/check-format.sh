#!/usr/bin/env bash
# Fails listing the C++ files that .clang-format would change (see scripts/format.sh).
set -euo pipefail
exec "$(dirname "${BASH_SOURCE[0]}")/format.sh" --check "$@"
