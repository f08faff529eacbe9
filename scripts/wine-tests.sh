#!/usr/bin/env bash
# wine-tests.sh <Windows build folder> <Windows Qt> <installer>
#
# Runs the Windows-built tests under Wine in a Wine prefix of their own
# (<build>/wine), then the installer. scripts/package-windows.sh --test
# calls it after building.
#
# The tests: those named in the list below first (the end-to-end tests
# against the simulator among them), then every other test_*.exe the build
# made; a name the build did not make is reported and passed over. The
# simulator runs natively (built for Linux in <build>/host); its terminal is
# the prefix's COM4 (dosdevices/com4, listed under
# HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, so that the system's port list shows
# it), and the tests reach it through the relay kx7300e-sim.exe
# (tests/windows/simrelay.cpp, scripts/wine-sim-host.sh).
#
# The installer: installs silently, the installed program prints its
# version and opens COM4 with the settings in the user's application data
# folder; installed again over itself (an upgrade) the settings stay, and the
# uninstaller removes the program and leaves them.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/windows-common.sh
. "$top/scripts/windows-common.sh"
build="$(realpath "$1")" qt="$(realpath "$2")" installer="$(realpath "$3")"

# The tests the Windows build must run; the end-to-end ones need COM4.
tests=(
  test_acquisition_sim    # single read, all-channel pass
  test_serialnumbers_e2e  # read-back and write of serial numbers
  test_reconnect_e2e      # the terminal goes away and comes back
  test_address_e2e
  test_import_e2e
  test_modules_e2e
  test_faults_e2e
  test_recording_sim
  test_report_sim
  test_linefaults_e2e     # the line faults: duplicates, echoes, late replies
  test_memorywindow       # the serial memory backed up, restored, compared
  test_linkmaster         # no COM4, but it times a memory line to the millisecond
)

export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer at the prefix's first start.
export WINEDLLOVERRIDES="mscoree,mshtml="
out="$build/wine-results"
rm -rf "$WINEPREFIX" "$out"
mkdir -p "$out"
# One server for the whole run: the device map is volatile and lives there.
mkdir -p "$WINEPREFIX"
wineserver -p >"$out/wineserver.log" 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot -i >"$out/wineboot.log" 2>&1 || { cat "$out/wineboot.log" >&2; exit 1; }
winpath() { winepath -w "$1" 2>/dev/null; }

# The simulator, for Linux.
host="$build/host"
cmake -S "$top" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$out/host.log" 2>&1 \
  && cmake --build "$host" --target kx7300e-sim >>"$out/host.log" 2>&1 \
  || { cat "$out/host.log" >&2; exit 1; }
sim="$host/bin/kx7300e-sim"

# COM4 as the system lists it; the link itself is made when a simulator is
# READY.
ln -sfn /dev/null "$WINEPREFIX/dosdevices/com4"
wine reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v 'KX7300E-Sim' /t REG_SZ /d COM4 /f >/dev/null 2>&1

# What Windows programs see. Wine passes no QT_* variable on: WINEQT_* turns
# into QT_*.
gcc_runtime="$(dirname "$("$KX_MINGW_TRIPLET-g++-posix" -print-libgcc-file-name)")"
export WINEPATH="$(winpath "$qt/bin");$(winpath "$gcc_runtime");$(winpath "/usr/$KX_MINGW_TRIPLET/lib")"
export WINEQT_PLUGIN_PATH="$(winpath "$qt/plugins")"
export WINEQT_QPA_PLATFORM=offscreen
# Qt's offscreen platform on Windows finds fonts in one folder only: the
# faces the Linux tests draw with (italic too, or Qt slants the upright one).
fonts="$build/wine-fonts"
rm -rf "$fonts" && mkdir -p "$fonts"
for f in /usr/share/fonts/opentype/noto/NotoSansCJK-{Regular,Bold}.ttc /usr/share/fonts/truetype/dejavu/DejaVuSans{,-Bold,-Oblique,-BoldOblique}.ttf; do
  [ -f "$f" ] && ln -s "$f" "$fonts/"
done
export WINEQT_QPA_FONTDIR="$(winpath "$fonts")"
export KX_WINE_SIM_HOST="/bin/bash $top/scripts/wine-sim-host.sh $sim $WINEPREFIX"
export LC_ALL=C.UTF-8

# The named tests first, then the rest the build made; KX_WINE_ONLY="a b"
# runs only those (and not the installer). KX_WINE_NO_LINE=1 passes over the
# named end-to-end tests (they talk to the simulator through COM4), saying so:
# for a machine whose Wine cannot map a COM port to a terminal.
[ -n "${KX_WINE_ONLY:-}" ] && read -r -a tests <<<"$KX_WINE_ONLY"
run_list=()
line_tests=("${tests[@]}")
if [ -n "${KX_WINE_NO_LINE:-}" ] && [ -z "${KX_WINE_ONLY:-}" ]; then
  echo "wine: the end-to-end tests through COM4 are passed over (KX_WINE_NO_LINE): ${tests[*]}"
  tests=()
fi
for t in "${tests[@]}"; do
  if [ -f "$build/bin/$t.exe" ]; then run_list+=("$t"); else echo "wine: no $t.exe in this build; passed over"; fi
done
for exe in "$build"/bin/test_*.exe; do
  [ -n "${KX_WINE_ONLY:-}" ] && break
  t="$(basename "$exe" .exe)"
  [[ " ${run_list[*]} " == *" $t "* || " ${line_tests[*]} " == *" $t "* ]] || run_list+=("$t")
done

# run_one <test>: runs it under Wine; 0 when every case passed or skipped.
run_one() {
  local t=$1 code=0
  # Qt Test writes to the debugger's output when there is no console: a file.
  timeout 600 wine "$t.exe" -o "$(winpath "$out/$t.txt"),txt" >"$out/$t.log" 2>&1 || code=$?
  [ "$code" -eq 0 ] && grep -q '^Totals: .* 0 failed' "$out/$t.txt" 2>/dev/null
}
totals() { grep -m1 '^Totals:' "$out/$1.txt" 2>/dev/null | sed 's/^Totals: //' || echo "no totals"; }

# Wine's COM port signals no arrival: the tool then learns of a reply's bytes
# only when it looks, and on a loaded machine an end-to-end test that times
# the line closely can miss once. Such a test gets a second run, and the
# output says so; a second failure fails.
passed=0 failed=0
failures=()
cd "$build/bin"
for t in "${run_list[@]}"; do
  start=$SECONDS
  if run_one "$t"; then
    passed=$((passed + 1))
    echo "wine: $t: $(totals "$t") ($((SECONDS - start)) s)"
    continue
  fi
  if [[ " ${tests[*]} " == *" $t "* ]]; then
    cp "$out/$t.txt" "$out/$t.first.txt" 2>/dev/null || true
    echo "wine: $t failed once: $(totals "$t"); again"
    grep -E '^(FAIL!|   Loc:)' "$out/$t.first.txt" 2>/dev/null | head -10 || true
    if run_one "$t"; then
      passed=$((passed + 1))
      echo "wine: $t: passed on the second run: $(totals "$t") ($((SECONDS - start)) s)"
      continue
    fi
  fi
  failed=$((failed + 1))
  failures+=("$t")
  echo "wine: $t FAILED: $(totals "$t") ($((SECONDS - start)) s)"
  grep -E '^(FAIL!|   Loc:|QFATAL)' "$out/$t.txt" 2>/dev/null | head -20 || true
  tail -n 5 "$out/$t.log"
done

if [ -z "${KX_WINE_ONLY:-}" ]; then
  if "$top/scripts/wine-installer-check.sh" "$installer" "$sim" "$out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=(installer)
  fi
fi

[ ${#failures[@]} -eq 0 ] || echo "wine: failed: ${failures[*]} (results in $out)"
echo "Wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
