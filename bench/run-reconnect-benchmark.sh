#!/usr/bin/env bash
# Builds the reconnect benchmark (when needed) and runs it against the
# simulator, which pulls its line out and plugs it in again now and then.
#   bench/run-reconnect-benchmark.sh [--returns N] [--every SECONDS] [--down MS]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh" reconnect_benchmark kx7300e-sim >/dev/null
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "${KX_BUILD_DIR:-$top/build}/bin/reconnect_benchmark" "$@"
