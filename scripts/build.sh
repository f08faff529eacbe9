#!/usr/bin/env bash
# Configures and builds the project in build/ (targets given, or everything).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$top/build" -j"$(nproc)" --target "$@"
else
  cmake --build "$top/build" -j"$(nproc)"
fi
