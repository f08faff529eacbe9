#!/usr/bin/env bash
# wine-installer-check.sh <installer> <Linux kx7300e-sim> <results folder>
#
# In the Wine prefix WINEPREFIX that scripts/wine-tests.sh set up: installs
# the tool silently, checks that the installed program prints its version
# and, with its settings in the user's application data folder, opens COM4
# on the simulator; that the installed kx7300e-cli reads the simulator and
# publishes to a broker; installs again over it (an upgrade) and uninstalls,
# checking that the settings stay and the program goes. Reports each fault.
set -uo pipefail
installer=$1 sim=$2 out=$3
version="$(basename "$installer" | sed 's/^kx7300e-tool-\(.*\)-win64\.exe$/\1/')"
faults=0
fault() { echo "wine: installer: FAULT: $*"; faults=$((faults + 1)); }
winpath() { winepath -w "$1" 2>/dev/null; }
unixpath() { winepath -u "$1" 2>/dev/null; }

folder="$WINEPREFIX/drive_c/Program Files/KX7300E Tool"
program="$folder/kx7300e-tool.exe"
install() {
  wine "$(winpath "$installer")" /S >>"$out/installer.log" 2>&1
  [ -f "$program" ] || fault "the silent install put no $program"
}
# The uninstaller copies itself away and returns at once: wait for it.
uninstall() {
  wine "$(winpath "$folder/Uninstall.exe")" /S >>"$out/installer.log" 2>&1
  for _ in $(seq 100); do
    [ -e "$program" ] || return 0
    sleep 0.2
  done
  fault "the uninstaller left $program"
}

# cli_check: the installed kx7300e-cli reads COM4 (the record's columns on
# stdout) and publishes a cycle to Debian's broker on the loopback address,
# as a subscriber there sees it.
cli_check() {
  local csv rows port broker sub
  csv="$(cd "$out" && wine "$cli" read --port COM4 --channels 1-2 --sensors 40 2>>"$out/cli.log")"
  rows="$(printf '%s\n' "$csv" | grep -c ',正常$' || true)"
  [ "$rows" -eq 80 ] || fault "kx7300e-cli read printed $rows good rows of 80: $(printf '%s' "$csv" | head -c 300)"
  port=$((20000 + RANDOM % 20000))
  printf 'listener %s 127.0.0.1\nallow_anonymous true\nuser root\n' "$port" >"$work/mosquitto.conf"
  mosquitto -c "$work/mosquitto.conf" >"$out/broker.log" 2>&1 &
  broker=$!
  for _ in $(seq 50); do
    grep -q running "$out/broker.log" && break
    sleep 0.1
  done
  mosquitto_sub -h 127.0.0.1 -p "$port" -t 'depot/#' -q 1 -v >"$out/subscriber.txt" 2>&1 &
  sub=$!
  for _ in $(seq 50); do # subscribed before the first message
    grep -q 'New client connected' "$out/broker.log" && break
    sleep 0.1
  done
  (cd "$out" && wine "$cli" read --port COM4 --channels 1-2 --sensors 40 --every 1 --count 2 \
    --mqtt "mqtt://127.0.0.1:$port" --topic depot >/dev/null 2>>"$out/cli.log") \
    || fault "kx7300e-cli read --mqtt failed: $(tail -n 3 "$out/cli.log")"
  for _ in $(seq 50); do
    [ "$(grep -c '^depot/1/[12] ' "$out/subscriber.txt")" -ge 4 ] && break
    sleep 0.1
  done
  [ "$(grep -c '^depot/1/[12] ' "$out/subscriber.txt")" -eq 4 ] \
    || fault "the broker's subscriber saw $(grep -c '^depot/1/' "$out/subscriber.txt") channel reads of 4"
  kill "$sub" "$broker" 2>/dev/null
  wait "$sub" "$broker" 2>/dev/null
}

install
printed="$(cd "$out" && wine "$program" --version 2>&1 | tr -d '\r')"
[ "$printed" = "kx7300e-tool $version" ] || fault "--version printed '$printed', not 'kx7300e-tool $version'"
cli="$folder/kx7300e-cli.exe"
printed="$(cd "$out" && wine "$cli" --version 2>&1 | tr -d '\r')"
[ "$printed" = "kx7300e-cli $version" ] || fault "kx7300e-cli --version printed '$printed', not 'kx7300e-cli $version'"

# The settings the installed program uses: the user's application data.
appdata="$(unixpath "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")"
settings="$appdata/kx7300e-tool"
mkdir -p "$settings"
printf '4,9600\r\n' >"$settings/comm.set"
printf '1,10,40,1\r\n' >"$settings/ModSet.set"

# held: whether a process other than the simulator holds its terminal.
held() {
  local fd pid
  for fd in /proc/[0-9]*/fd/*; do
    pid=${fd#/proc/}; pid=${pid%%/*}
    [ "$pid" = "$simpid" ] && continue
    [ "$(readlink "$fd" 2>/dev/null)" = "$terminal" ] && return 0
  done
  return 1
}

# The simulator as COM4; the program opens it at start.
work="$(mktemp -d -t kx7300e-wine-install.XXXXXX)"
"$sim" --link-dir "$work" --port 4 --baud 9600 --log "$work/traffic.log" >"$work/sim.out" 2>&1 &
simpid=$!
for _ in $(seq 100); do
  grep -q '^READY ' "$work/sim.out" && break
  sleep 0.1
done
terminal="$(sed -n 's/^READY .* //p' "$work/sim.out")"
if [ -z "$terminal" ]; then
  fault "the simulator did not start: $(cat "$work/sim.out")"
else
  ln -sfn "$terminal" "$WINEPREFIX/dosdevices/com4"
  (cd "$out" && WINEQT_QPA_PLATFORM=offscreen exec wine "$program") >>"$out/installed-run.log" 2>&1 &
  toolpid=$!
  # Open: a process other than the simulator holds the terminal.
  opened=0
  for _ in $(seq 150); do
    held && { opened=1; break; }
    sleep 0.2
  done
  [ "$opened" -eq 1 ] || fault "the installed program did not open COM4 ($terminal)"
  kill "$toolpid" 2>/dev/null
  wait "$toolpid" 2>/dev/null
  # COM4 free again for the command-line tool.
  for _ in $(seq 100); do
    held || break
    sleep 0.1
  done
  cli_check
fi
kill "$simpid" 2>/dev/null
wait "$simpid" 2>/dev/null
rm -rf "$work"
[ -d "$folder" ] && [ ! -e "$folder/comm.set" ] || fault "the installed program kept settings in its own folder"

install # an upgrade over the installed one
[ -f "$settings/comm.set" ] || fault "the settings went with the upgrade"
uninstall
[ -f "$settings/comm.set" ] && [ -f "$settings/ModSet.set" ] || fault "the uninstaller took the settings"

if [ "$faults" -eq 0 ]; then
  echo "wine: installer: installs silently, prints its version, opens COM4 with the settings in $settings; kx7300e-cli reads COM4 and publishes to a broker; upgrade and uninstall leave them"
fi
[ "$faults" -eq 0 ]
