#!/usr/bin/env bash
# Builds the memory benchmark (when needed) and runs it against the
# simulator (10 channels of 160 sensors).
#   bench/run-memory-benchmark.sh [--baud B] [--repeats R]
# Prints how long frmMemory's back-up of 10 x 160 positions takes against
# the line time of its read-backs, and their ratio.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh" memory_benchmark kx7300e-sim >/dev/null
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "${KX_BUILD_DIR:-$top/build}/bin/memory_benchmark" "$@"
