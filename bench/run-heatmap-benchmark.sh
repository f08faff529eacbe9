#!/usr/bin/env bash
# Builds the heat map benchmark (when needed) and runs it.
#   bench/run-heatmap-benchmark.sh [--seconds S] [--png FILE]
# Prints the cost of a paint and the share of a core frmHeatMap takes open
# during a 10 x 160 cycle (goal: well under 1 %).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh" heatmap_benchmark >/dev/null
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "${KX_BUILD_DIR:-$top/build}/bin/heatmap_benchmark" "$@"
