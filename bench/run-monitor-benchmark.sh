#!/usr/bin/env bash
# Builds the link monitor benchmark (when needed) and runs it.
#   bench/run-monitor-benchmark.sh [--frames N] [--batch N] [--view]
# Prints the append rate and the growth of resident memory for 1,000,000
# frames (goal: under 20 MB).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh" monitor_benchmark >/dev/null
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "${KX_BUILD_DIR:-$top/build}/bin/monitor_benchmark" "$@"
