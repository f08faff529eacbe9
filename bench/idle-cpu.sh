#!/usr/bin/env bash
# Prints how much processor time the tool uses with its port open and no
# traffic: the simulated module on COM4, the tool idle for a while.
#   bench/idle-cpu.sh [seconds]      (default 30)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
"$top/scripts/build.sh" kx7300e-tool kx7300e-sim >/dev/null

work="$(mktemp -d -t kx7300e-idle.XXXXXX)"
cp "$top/build/bin/kx7300e-tool" "$work/"
printf '1,10,40,1\r\n' > "$work/ModSet.set"
printf '4,9600\r\n' > "$work/comm.set"
"$top/build/bin/kx7300e-sim" --link-dir "$work" --port 4 --log "$work/traffic.log" >"$work/sim.out" 2>&1 &
sim=$!
tool=""
cleanup() {
  [ -n "$tool" ] && kill "$tool" 2>/dev/null
  kill "$sim" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do grep -q '^READY' "$work/sim.out" && break; sleep 0.1; done

QT_QPA_PLATFORM=offscreen "$work/kx7300e-tool" >/dev/null 2>&1 &
tool=$!
sleep 3 # start-up done, port open

ticks() { awk '{print $14 + $15}' "/proc/$tool/stat"; }
hz="$(getconf CLK_TCK)"
t0="$(ticks)"; s0="$(date +%s.%N)"
sleep "$seconds"
t1="$(ticks)"; s1="$(date +%s.%N)"

if ls -l "$work/dev/COM4" >/dev/null 2>&1 && [ -e "/proc/$tool/fd" ] \
   && ls -l "/proc/$tool/fd" 2>/dev/null | grep -q "$(readlink "$work/dev/COM4")"; then
  port="open"
else
  port="NOT open"
fi
awk -v t="$((t1 - t0))" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v port="$port" 'BEGIN {
  wall = s1 - s0; cpu = t / hz;
  printf "idle tool, port %s: %.2f s of processor time in %.1f s = %.2f %% of one core (goal: under 1 %%)\n",
         port, cpu, wall, 100 * cpu / wall }'
