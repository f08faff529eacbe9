#!/usr/bin/env bash
# package-windows.sh [--test]
#
# Builds the tool for 64-bit Windows against the Qt that
# scripts/build-windows-qt.sh made (KX_WINDOWS_QT, default its cache), and
# kx7300e-cli with the libmosquitto of scripts/build-windows-mosquitto.sh,
# deploys the DLLs it needs beside it and makes with CPack an NSIS installer
# and a zip of the portable folder in build-windows/ (KX_WINDOWS_BUILD_DIR).
# Prints their paths.
#
#   --test  also builds the tests for Windows and runs them under Wine
#           (scripts/wine-tests.sh), the end-to-end tests against the Linux
#           simulator through COM4, and installs, runs and uninstalls the
#           installer there.
#
# KX_JOBS: parallel compile jobs (default: the number of cores).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/windows-common.sh
. "$top/scripts/windows-common.sh"

test=0
for a in "$@"; do
  case "$a" in
    --test) test=1 ;;
    *) echo "usage: $0 [--test]" >&2; exit 2 ;;
  esac
done
qt="${KX_WINDOWS_QT:-$KX_WINDOWS_QT_DEFAULT}"
build="${KX_WINDOWS_BUILD_DIR:-$top/build-windows}"
jobs="${KX_JOBS:-$(nproc)}"
if [ ! -f "$qt/kx7300e-stamp" ]; then
  echo "No Windows Qt in $qt: run scripts/build-windows-qt.sh first" >&2
  exit 1
fi
"$top/scripts/install-deps.sh" "${KX_WINDOWS_PACKAGES[@]}" >&2
# kx7300e-cli's MQTT client: built once (seconds), then taken from its cache.
mosquitto="${KX_WINDOWS_MOSQUITTO:-$KX_WINDOWS_MOSQUITTO_DEFAULT}"
"$top/scripts/build-windows-mosquitto.sh" "$mosquitto"

log="$(mktemp -t kx7300e-win.XXXXXX)"
trap 'rm -f "$log"' EXIT
run() {
  if ! "$@" >"$log" 2>&1; then
    tail -n 80 "$log" >&2
    echo "failed: $*" >&2
    exit 1
  fi
}

echo "Building for Windows in $build" >&2
testing=OFF
[ "$test" -eq 1 ] && testing=ON
run cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$KX_HOST_QT_CMAKE_DIR" \
  -DKX_MOSQUITTO_PREFIX="$mosquitto" \
  -DCMAKE_BUILD_TYPE=Release -DKX_WARNINGS_AS_ERRORS=ON -DBUILD_TESTING="$testing"
run cmake --build "$build" --parallel "$jobs"

# The DLLs beside the program: the platform and style plugins, and whatever
# they and the program import, found in the Windows Qt and the mingw runtime
# (what is found in neither is Windows' own).
deploy="$build/deploy"
rm -rf "$deploy"
mkdir -p "$deploy/platforms" "$deploy/styles"
cp "$qt/plugins/platforms/qwindows.dll" "$deploy/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$deploy/styles/"
gcc_runtime="$(dirname "$("$KX_MINGW_TRIPLET-g++-posix" -print-libgcc-file-name)")"
search=("$qt/bin" "$gcc_runtime" "/usr/$KX_MINGW_TRIPLET/lib")
# imports <binary>: the DLL names it imports.
imports() { "$KX_MINGW_TRIPLET-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
pending=("$build/bin/kx7300e-tool.exe" "$build/bin/kx7300e-cli.exe" "$deploy"/platforms/*.dll "$deploy"/styles/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
  binary=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r dll; do
    [ -e "$deploy/$dll" ] && continue
    for dir in "${search[@]}"; do
      found="$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit 2>/dev/null)"
      if [ -n "$found" ]; then
        cp "$found" "$deploy/$dll"
        pending+=("$deploy/$dll")
        break
      fi
    done
  done < <(imports "$binary")
done
find "$deploy" -name '*.dll' -exec "$KX_MINGW_TRIPLET-strip" --strip-unneeded {} +
# Qt's own Chinese texts (its dialogs and buttons): the catalogues of the
# same Qt version as the host's, which a catalogue does not depend on. Beside
# the program, and beside the tests.
translations=/usr/share/qt6/translations
for dest in "$deploy/translations" "$build/bin/translations"; do
  mkdir -p "$dest"
  cp "$translations/qtbase_zh_CN.qm" "$translations/qtserialport_zh_CN.qm" "$dest/"
done

(cd "$build" && run cpack -G "NSIS;ZIP")
installer="$(ls "$build"/kx7300e-tool-*-win64.exe)"
zip="$(ls "$build"/kx7300e-tool-*-win64.zip)"

if [ "$test" -eq 1 ]; then
  "$top/scripts/wine-tests.sh" "$build" "$qt" "$installer"
fi
echo "$installer"
echo "$zip"
