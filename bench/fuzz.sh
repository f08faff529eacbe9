#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for the given seconds
# (default 600), starting from the seeds in fuzz/corpus/<target>. Prints,
# per target, the executions and the findings (crash, leak or timeout
# inputs, kept in the printed folder). Exit status 1 when anything was found.
#   bench/fuzz.sh [seconds per target] [target ...]
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
shift || true
"$top/scripts/install-deps.sh" >&2

build="${KX_FUZZ_BUILD_DIR:-$top/build-fuzz}"
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CXX=clang++ cmake -S "$top" -B "$build" -DKX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >&2
cmake --build "$build" -j"$(nproc)" >&2

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$top"/fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

out="$(mktemp -d -t kx-fuzz.XXXXXX)"
status=0
printf '%-18s %12s %9s %s\n' target executions findings "(${seconds} s each)"
for t in "${targets[@]}"; do
  corpus="$out/$t/corpus"
  findings="$out/$t/findings"
  mkdir -p "$corpus" "$findings"
  cp "$top/fuzz/corpus/$t/"* "$corpus/" 2>/dev/null || true
  log="$out/$t/log"
  # -fork keeps going after a finding, so one run counts all of them.
  "$build/bin/$t" "$corpus" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -rss_limit_mb=2048 -artifact_prefix="$findings/" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 \
    -ignore_ooms=1 >"$log" 2>&1 || true
  # Fork mode reports "#<executions>: ... oom/timeout/crash: a/b/c" lines.
  last=$(grep -E '^#[0-9]+:' "$log" | tail -n 1 || true)
  execs=$(printf '%s' "$last" | sed -nE 's/^#([0-9]+):.*/\1/p')
  counted=$(printf '%s' "$last" | sed -nE 's#.*oom/timeout/crash: ([0-9]+)/([0-9]+)/([0-9]+).*#\1 \2 \3#p' |
    awk '{print $1 + $2 + $3}')
  found=$(find "$findings" -type f | wc -l)
  [ "${counted:-0}" -gt "$found" ] && found="$counted"
  [ "$found" -gt 0 ] && status=1
  printf '%-18s %12s %9s\n' "$t" "${execs:-?}" "$found"
done
echo "logs, corpora and findings: $out"
exit "$status"
