#!/usr/bin/env bash
# Builds the bus scan benchmark (when needed) and runs it against the
# simulator (modules at 1, 5 and 9, garbage at 3).
#   bench/run-scan-benchmark.sh [--baud B] [--first A] [--last A] [--repeats R] [--no-garbage]
# Prints how long a scan of 247 addresses takes (goal at 9600 baud: under 60 s).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh" scan_benchmark kx7300e-sim >/dev/null
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "${KX_BUILD_DIR:-$top/build}/bin/scan_benchmark" "$@"
