#!/usr/bin/env bash
# Builds the command-line tool's benchmark (when needed) and runs it against
# the simulator: read --every at 10 x 160 sensors.
#   bench/run-cli-benchmark.sh [--baud B] [--passes N] [--format csv|json] [--mqtt mqtt://HOST:PORT]
#                              [--deliver-every MS]   (the simulated adapter hands bytes over in blocks)
# Prints the tool's processor time against the time of the passes (goal:
# under 1 % of a core).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/build.sh" cli_benchmark kx7300e-cli kx7300e-sim >/dev/null
exec "${KX_BUILD_DIR:-$top/build}/bin/cli_benchmark" "$@"
