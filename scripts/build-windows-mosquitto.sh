#!/usr/bin/env bash
# build-windows-mosquitto.sh [CACHE]
#
# Builds libmosquitto, the MQTT client library kx7300e-cli publishes with,
# for 64-bit Windows from Debian's own source of mosquitto (`apt-get
# source`; deb-src entries are added when there are none): the client
# library alone, static, without TLS, threads or the broker. Takes about ten
# seconds; scripts/package-windows.sh runs it before every build.
#
# CACHE is the install prefix (include/, lib/); by default
# ~/.cache/kx7300e-tool/mosquitto-mingw64. A stamp in it holds the source's
# version and the options; when it matches, the script returns at once.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/windows-common.sh
. "$top/scripts/windows-common.sh"

cache="${1:-$KX_WINDOWS_MOSQUITTO_DEFAULT}"
options=(
  -DWITH_STATIC_LIBRARIES=ON -DWITH_LIB_CPP=OFF
  -DWITH_TLS=OFF -DWITH_THREADING=OFF -DWITH_SOCKS=OFF -DWITH_CJSON=OFF
  -DWITH_BROKER=OFF -DWITH_CLIENTS=OFF -DWITH_APPS=OFF -DWITH_PLUGINS=OFF -DDOCUMENTATION=OFF
)

"$top/scripts/install-deps.sh" "${KX_WINDOWS_PACKAGES[@]}" >&2
kx_ensure_deb_src
version="$(apt-cache showsrc mosquitto 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n1)"
[ -n "$version" ] || { echo "The archive names no source of mosquitto" >&2; exit 1; }
stamp_text="libmosquitto $version for $KX_MINGW_TRIPLET: ${options[*]}"
if [ -f "$cache/kx7300e-stamp" ] && [ "$(cat "$cache/kx7300e-stamp")" = "$stamp_text" ]; then
  echo "Windows libmosquitto is ready: $cache" >&2
  exit 0
fi

work="$(mktemp -d -t kx7300e-winmosq.XXXXXX)"
trap 'rm -rf "$work"' EXIT
log="$work/build.log"
step() {
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "failed: $*" >&2
    exit 1
  fi
}
echo "libmosquitto $version for Windows (log: $log)" >&2
mkdir -p "$work/get"
step bash -c "cd '$work/get' && apt-get source -qq 'mosquitto=$version'"
source="$(find "$work/get" -mindepth 1 -maxdepth 1 -type d | head -n1)"
rm -rf "$cache"
step cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$cache" "${options[@]}"
step cmake --build "$work/build" --target libmosquitto_static
mkdir -p "$cache/include" "$cache/lib"
cp "$source/include/mosquitto.h" "$source/include/mqtt_protocol.h" "$cache/include/"
cp "$work/build/lib/libmosquitto_static.a" "$cache/lib/"
echo "$stamp_text" >"$cache/kx7300e-stamp"
echo "Windows libmosquitto is ready: $cache" >&2
