#!/usr/bin/env bash
# wine-installer-check.sh <installer> <Linux kx7300e-sim> <results folder>
#
# In the Wine prefix WINEPREFIX that scripts/wine-tests.sh set up: installs
# the tool silently, checks that the installed program prints its version
# and, with its settings in the user's application data folder, opens COM4
# on the simulator; installs again over it (an upgrade) and uninstalls,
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

install
printed="$(cd "$out" && wine "$program" --version 2>&1 | tr -d '\r')"
[ "$printed" = "kx7300e-tool $version" ] || fault "--version printed '$printed', not 'kx7300e-tool $version'"

# The settings the installed program uses: the user's application data.
appdata="$(unixpath "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")"
settings="$appdata/kx7300e-tool"
mkdir -p "$settings"
printf '4,9600\r\n' >"$settings/comm.set"
printf '1,10,40,1\r\n' >"$settings/ModSet.set"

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
    for fd in /proc/[0-9]*/fd/*; do
      pid=${fd#/proc/}; pid=${pid%%/*}
      [ "$pid" = "$simpid" ] && continue
      [ "$(readlink "$fd" 2>/dev/null)" = "$terminal" ] && { opened=1; break 2; }
    done
    sleep 0.2
  done
  [ "$opened" -eq 1 ] || fault "the installed program did not open COM4 ($terminal)"
  kill "$toolpid" 2>/dev/null
  wait "$toolpid" 2>/dev/null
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
  echo "wine: installer: installs silently, prints its version, opens COM4 with the settings in $settings; upgrade and uninstall leave them"
fi
[ "$faults" -eq 0 ]
