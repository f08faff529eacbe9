#!/usr/bin/env bash
# Runs the soak: the tool against the simulator with random faults and
# unplugs, every value checked. Options go to the program (see bench/soak.cpp):
#   bench/soak.sh --minutes 60
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh" >/dev/null
"$top/scripts/build.sh" soak kx7300e-sim >/dev/null
cd "${KX_BUILD_DIR:-$top/build}"
QT_QPA_PLATFORM=offscreen ./bin/soak "$@"
