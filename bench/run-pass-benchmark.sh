#!/bin/sh
# Builds the pass benchmark (when needed) and runs it.
#   bench/run-pass-benchmark.sh [benchmark options]
# Options: --seconds S (cycle measurement, default 60), --passes P,
#          --cycle-sensors N, --cycle-baud B, --interval MS.
# The build folder is $KX_BUILD_DIR, by default build-bench in the source tree.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${KX_BUILD_DIR:-$source_dir/build-bench}
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" -j2 --target pass_benchmark kx7300e-sim
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} exec "$build_dir/bin/pass_benchmark" "$@"
