#!/usr/bin/env bash
# Builds the pass benchmark (when needed) and runs it against the simulator.
#   bench/run-pass-benchmark.sh [benchmark options]
# Options: --seconds S (cycle measurement, default 60), --passes P,
#          --cycle-sensors N, --cycle-baud B, --interval MS.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh" pass_benchmark kx7300e-sim >/dev/null
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "$top/build/bin/pass_benchmark" "$@"
