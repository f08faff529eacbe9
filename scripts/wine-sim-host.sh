#!/usr/bin/env bash
# wine-sim-host.sh <kx7300e-sim> <WINEPREFIX> <session folder>
#
# The Linux side of tests/windows/simrelay.cpp: runs the simulator natively
# with the arguments the Windows test gave its relay, and once it is READY
# links the relay's COM port in the Wine prefix (dosdevices/comN, N from
# --port) to the simulator's terminal. Ends the simulator when the relay asks
# (stop) or stops beating (killed); writes its exit code for the relay.
set -uo pipefail
sim=$1 prefix=$2 session=$3

mapfile -t args <"$session/args"
port=4
for ((i = 0; i < ${#args[@]}; i++)); do
  [ "${args[i]}" = "--port" ] && port=${args[i + 1]:-4}
done

"$sim" "${args[@]}" >"$session/out" 2>"$session/err" </dev/null &
pid=$!

# READY <link> <terminal>: the COM port now leads to this terminal.
while kill -0 "$pid" 2>/dev/null; do
  line="$(grep -m1 '^READY ' "$session/out" 2>/dev/null)" && {
    ln -sfn "${line##* }" "$prefix/dosdevices/com$port"
    break
  }
  sleep 0.02
done
touch "$session/go"

while kill -0 "$pid" 2>/dev/null; do
  # Asked to stop, or no beat for over a second: the relay was killed.
  if [ -e "$session/stop" ] || [ -z "$(find "$session/alive" -mmin -0.02 2>/dev/null)" ]; then
    kill -TERM "$pid" 2>/dev/null
    break
  fi
  sleep 0.05
done
wait "$pid"
code=$?
cat "$session/err" >&2
echo "$code" >"$session/exit.part" && mv "$session/exit.part" "$session/exit"
