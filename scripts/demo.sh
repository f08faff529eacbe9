#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated module as COM4 in the
# tool's folder and starts the tool. Press "单次" or "循环" on the page
# "数据查询" to see live temperatures. Closing the tool ends the simulator.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" kx7300e-tool kx7300e-sim
bin="$top/build/bin"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<'MSG'
There is no display to show the tool on.
- On a desktop: run this command from a terminal inside the desktop session.
- Over ssh: connect with "ssh -X" (or -Y) so the window opens on your screen.
- On a machine without any screen: run it under a virtual display,
    xvfb-run -a -s "-screen 0 1280x900x24" ./scripts/demo.sh
  and look at it with a VNC server such as x11vnc (apt-get install x11vnc).
MSG
  exit 1
fi

# The tool reads its settings from its own folder. Show all ten channels
# unless the operator already saved settings of his own there.
[ -f "$bin/ModSet.set" ] || printf '1,10,40,1\r\n' > "$bin/ModSet.set"
[ -f "$bin/comm.set" ] || printf '4,9600\r\n' > "$bin/comm.set"

log="$(mktemp -t kx7300e-sim.XXXXXX)"
"$bin/kx7300e-sim" --link-dir "$bin" --port 4 --baud 9600 --log "$log.traffic" >"$log" 2>&1 &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true; rm -f "$log" "$log.traffic"' EXIT
for _ in $(seq 100); do
  grep -q '^READY' "$log" && break
  kill -0 "$sim" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.1
done
grep -q '^READY' "$log" || { echo "The simulator did not start:" >&2; cat "$log" >&2; exit 1; }
echo "Simulated module at address 1 on $(grep '^READY' "$log" | cut -d' ' -f2); traffic log: $log.traffic"

"$bin/kx7300e-tool"
