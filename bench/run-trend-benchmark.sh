#!/usr/bin/env bash
# Builds the trend benchmark (when needed) and runs it.
#   bench/run-trend-benchmark.sh [--hours H] [--seconds S]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh" trend_benchmark >/dev/null
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "${KX_BUILD_DIR:-$top/build}/bin/trend_benchmark" "$@"
