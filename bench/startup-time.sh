#!/usr/bin/env bash
# Prints how long the tool's window takes to come up with a 10 x 160 grid
# next to a 1 x 1 grid, whole process (start to exit), offscreen: the start-up
# probe starts the window as the program does, shows it and ends once it is
# painted. The two run in turn, so a drift of the machine's speed touches
# both; the ratio is taken run by run. Wall time is what the operator waits;
# processor time (user + system) is steadier on a busy machine.
#   bench/startup-time.sh [runs]      (default 10, after one warm-up run each)
# Goal: the 10 x 160 window comes up in at most 1.5 x the time of the 1 x 1.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-10}"
"$top/scripts/build.sh" startup_probe >/dev/null
probe="${KX_BUILD_DIR:-$top/build}/bin/startup_probe"

work="$(mktemp -d -t kx7300e-startup.XXXXXX)"
trap 'rm -rf "$work"' EXIT
for grid in 1,1 10,160; do
  mkdir -p "$work/$grid"
  printf '1,%s,1\r\n' "$grid" > "$work/$grid/ModSet.set"
  printf '4,9600\r\n' > "$work/$grid/comm.set"
done

# One run: "<wall s> <cpu s>".
run() {
  local t0 t1
  t0="$(date +%s%N)"
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%U %S' -o "$work/time" "$probe" "$work/$1" >/dev/null 2>&1
  t1="$(date +%s%N)"
  awk -v t0="$t0" -v t1="$t1" '{ printf "%.4f %.2f\n", (t1 - t0) / 1e9, $1 + $2 }' "$work/time"
}

run 1,1 >/dev/null
run 10,160 >/dev/null
for _ in $(seq "$runs"); do
  echo "small $(run 1,1)"
  echo "large $(run 10,160)"
done > "$work/runs"

awk -v runs="$runs" '
  function sort(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
  }
  function median(a, n) { sort(a, n); return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
  function line(name, a, n, unit,   m) {
    m = median(a, n); sort(a, n)
    printf "  %-24s %7.3f %7.3f %7.3f %s\n", name, a[1], m, a[n], unit
  }
  $1 == "small" { ns++; sw[ns] = $2; sc[ns] = $3 }
  $1 == "large" { nl++; lw[nl] = $2; lc[nl] = $3; rw[nl] = $2 / sw[nl]; rc[nl] = (sc[nl] > 0 ? $3 / sc[nl] : 0) }
  END {
    printf "tool window started, shown and painted, then ended; whole process, offscreen, %d runs each\n", runs
    printf "  %-24s %7s %7s %7s\n", "", "min", "median", "max"
    line("1 x 1 grid, wall", sw, ns, "s")
    line("10 x 160 grid, wall", lw, nl, "s")
    line("ratio, wall", rw, nl, "x")
    line("1 x 1 grid, processor", sc, ns, "s")
    line("10 x 160 grid, processor", lc, nl, "s")
    line("ratio, processor", rc, nl, "x")
    m = median(rw, nl)
    printf "before: 0.58 s against 0.22 s (2.7 x); goal: at most 1.5 x: %s\n", m <= 1.5 ? "within goal" : "OVER GOAL"
  }' "$work/runs"
