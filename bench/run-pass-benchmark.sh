#!/usr/bin/env bash
# Builds the pass benchmark (when needed) and runs it against the simulator.
#   bench/run-pass-benchmark.sh [benchmark options]
# Options: --passes P (pass times per setting, 0: none; default 5),
#          --seconds S (one cycle measurement, default 30), --repeats R
#          (measurements per setting, default 3), --interval MS (default
#          3000), --cycle-sensors N / --cycle-baud B (cycle only this
#          setting), --open NAME (click this button before the cycle so its
#          window stays open; repeatable), --warm-up S (run the cycle S
#          seconds before measuring it), --count-paints (print the paint
#          events per pass by widget).
# Example: bench/run-pass-benchmark.sh --passes 0 --open cmdMonitor --open cmdDataTable
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh" pass_benchmark kx7300e-sim >/dev/null
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "${KX_BUILD_DIR:-$top/build}/bin/pass_benchmark" "$@"
