#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every
# test headless (the include check among them). Other arguments go to ctest.
#   --sanitize  build a second tree (build-sanitize/) with Clang,
#               AddressSanitizer and UndefinedBehaviorSanitizer, and run the
#               whole suite in it
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
sanitize=0
args=()
for a in "$@"; do
  if [ "$a" = "--sanitize" ]; then sanitize=1; else args+=("$a"); fi
done
"$top/scripts/install-deps.sh"

if [ "$sanitize" -eq 1 ]; then
  export KX_BUILD_DIR="${KX_BUILD_DIR:-$top/build-sanitize}"
  export CXX=clang++
  KX_CMAKE_ARGS="${KX_CMAKE_ARGS:-} -DKX_SANITIZE=ON -DKX_WARNINGS_AS_ERRORS=ON" "$top/scripts/build.sh"
  # Every report ends the test that caused it. Leaks are reported too, except
  # those of the system's font and graphics libraries, which keep caches for
  # the life of the process.
  export ASAN_OPTIONS="abort_on_error=0:halt_on_error=1:detect_leaks=1:strict_string_checks=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
else
  KX_CMAKE_ARGS="${KX_CMAKE_ARGS:-} -DKX_WARNINGS_AS_ERRORS=ON" "$top/scripts/build.sh"
fi
cd "${KX_BUILD_DIR:-$top/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure ${args[@]+"${args[@]}"}
