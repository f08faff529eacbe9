#!/usr/bin/env bash
# Builds the data views benchmark (when needed) and runs it.
#   bench/run-dataviews-benchmark.sh [--passes P]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh" dataviews_benchmark >/dev/null
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "$top/build/bin/dataviews_benchmark" "$@"
