#!/usr/bin/env bash
# Sets up, builds and starts the desktop program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "${VELMO_BUILD_DIR:-$root/build}/bin/velmorakinto" "$@"
