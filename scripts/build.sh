#!/usr/bin/env bash
# Configures and builds the project (the targets given, or everything).
#   KX_BUILD_DIR   the build folder (default: build/ at the top)
#   KX_CMAKE_ARGS  more configure options, e.g. -DKX_WARNINGS_AS_ERRORS=ON
# ccache is used when it is installed.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dir="${KX_BUILD_DIR:-$top/build}"

configure=(-S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if command -v ccache >/dev/null 2>&1; then
  configure+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# shellcheck disable=SC2206 # the options are words on purpose
configure+=(${KX_CMAKE_ARGS:-})
cmake "${configure[@]}"

if [ $# -gt 0 ]; then
  cmake --build "$dir" -j"$(nproc)" --target "$@"
else
  cmake --build "$dir" -j"$(nproc)"
fi
