#!/usr/bin/env bash
# Prints how long the tool's window takes to come up with a 10 x 160 grid
# next to a 1 x 1 grid, offscreen: the start-up probe starts the window as
# the program does, shows it and ends once it is painted. "Up" is from the
# launch of the process (its loading included) to the painted window, which
# is what the operator waits for; "whole process" adds the way out (the
# widgets destroyed, the process ended). The two grids run in turn, so a
# drift of the machine's speed touches both; the ratio is taken run by run.
# Wall time is what the operator waits; processor time (user + system) is
# steadier on a busy machine.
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

# One run: "<up wall s> <up cpu s> <whole wall s> <whole cpu s>".
run() {
  local t0 t1
  t0="$(date +%s%N)"
  QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%U %S' -o "$work/time" "$probe" "$work/$1" >"$work/out" 2>/dev/null
  t1="$(date +%s%N)"
  awk -v t0="$t0" -v t1="$t1" -v out="$work/out" '
    BEGIN { while ((getline line < out) > 0) { split(line, f, " "); if (f[1] == "painted") { up = f[2]; cpu = f[3] } } }
    { printf "%.4f %.4f %.4f %.2f\n", (up - t0) / 1e9, cpu, (t1 - t0) / 1e9, $1 + $2 }' "$work/time"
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
    printf "  %-32s %7.3f %7.3f %7.3f %s\n", name, a[1], m, a[n], unit
  }
  function ratio(r, a, b, n,   i) { for (i = 1; i <= n; i++) r[i] = b[i] > 0 ? a[i] / b[i] : 0 }
  $1 == "small" { ns++; su[ns] = $2; sc[ns] = $3; sw[ns] = $4; sp[ns] = $5 }
  $1 == "large" { nl++; lu[nl] = $2; lc[nl] = $3; lw[nl] = $4; lp[nl] = $5 }
  END {
    ratio(ru, lu, su, nl); ratio(rc, lc, sc, nl); ratio(rw, lw, sw, nl); ratio(rp, lp, sp, nl)
    printf "tool window started, shown and painted, then ended; offscreen, %d runs each\n", runs
    printf "  %-32s %7s %7s %7s\n", "", "min", "median", "max"
    print "up: from the launch to the painted window"
    line("1 x 1 grid, wall", su, ns, "s")
    line("10 x 160 grid, wall", lu, nl, "s")
    line("ratio, wall", ru, nl, "x")
    line("1 x 1 grid, processor", sc, ns, "s")
    line("10 x 160 grid, processor", lc, nl, "s")
    line("ratio, processor", rc, nl, "x")
    print "whole process: up, then the way out"
    line("1 x 1 grid, wall", sw, ns, "s")
    line("10 x 160 grid, wall", lw, nl, "s")
    line("ratio, wall", rw, nl, "x")
    line("ratio, processor", rp, nl, "x")
    m = median(ru, nl)
    printf "before: 0.58 s against 0.22 s (2.7 x, whole process); goal: up in at most 1.5 x: %s\n", m <= 1.5 ? "within goal" : "OVER GOAL"
  }' "$work/runs"
