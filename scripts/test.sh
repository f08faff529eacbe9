#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every
# test headless (the include check among them). Arguments go to ctest.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
KX_CMAKE_ARGS="${KX_CMAKE_ARGS:-} -DKX_WARNINGS_AS_ERRORS=ON" "$top/scripts/build.sh"
cd "${KX_BUILD_DIR:-$top/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure "$@"
