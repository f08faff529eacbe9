#!/usr/bin/env bash
# build-windows-qt.sh [CACHE]
#
# Builds Qt for 64-bit Windows (x86_64-w64-mingw32) from Debian's packages
# alone: qtbase, qtserialport and qtcharts, the same version as the host Qt,
# whose tools (moc, rcc, uic) the cross build uses. Installs what is missing
# first (the mingw-w64 compilers, wine, nsis, ...).
#
# CACHE is the Qt prefix; by default ~/.cache/kx7300e-tool/qt-<version>-mingw64
# (scripts/package-windows.sh looks there). A stamp in it holds the version
# and the options; when it matches, the script returns at once.
#
# Sources: `apt-get source` (deb-src entries are added, derived from the
# system's own deb entries, when there are none); a module whose source the
# archive does not serve is taken from KX_QT_SOURCES
# (default ../shared/third-party/qt-<version>/ beside the project), checked
# against the SHA256SUMS there.
#
# KX_JOBS: parallel compile jobs (default: the number of cores).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/windows-common.sh
. "$top/scripts/windows-common.sh"

cache="${1:-$KX_WINDOWS_QT_DEFAULT}"
jobs="${KX_JOBS:-$(nproc)}"
sources="${KX_QT_SOURCES:-$top/../shared/third-party/qt-$KX_QT_VERSION}"

# Lean: release, shared, none of the modules the tool does not use.
qtbase_options=(
  -release -shared -nomake examples -nomake tests
  -xplatform win32-g++ -qt-host-path /usr
  -no-opengl -no-dbus -no-icu -no-pkg-config
  -no-feature-network -no-feature-sql -no-feature-xml
  -no-feature-printsupport -no-feature-concurrent -no-feature-vulkan
  -no-feature-androiddeployqt
  # Debian's source has no wintab headers.
  -no-feature-tabletevent
  -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre
)
qtbase_cmake=(
  -DQT_HOST_PATH_CMAKE_DIR="$KX_HOST_QT_CMAKE_DIR"
  # Without direct2d, the windows platform plugin of this Qt version lacks the
  # font database that directwrite3 asks for.
  -DFEATURE_directwrite3=OFF
)
modules=(qtbase qtserialport qtcharts)
stamp_text="Qt $KX_QT_VERSION for $KX_MINGW_TRIPLET: ${modules[*]}; ${qtbase_options[*]} ${qtbase_cmake[*]}"

if [ -f "$cache/kx7300e-stamp" ] && [ "$(cat "$cache/kx7300e-stamp")" = "$stamp_text" ]; then
  echo "Windows Qt is ready: $cache"
  exit 0
fi

host_version="$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)"
case "$host_version" in
  "$KX_QT_VERSION"*) ;;
  "") ;;  # installed below
  *) echo "The host Qt is $host_version, this script builds $KX_QT_VERSION; change KX_QT_VERSION in scripts/windows-common.sh" >&2; exit 1 ;;
esac

"$top/scripts/install-deps.sh" "${KX_WINDOWS_PACKAGES[@]}"

work="$(mktemp -d -t kx7300e-winqt.XXXXXX)"
# KX_KEEP_WORK=1 keeps the sources and build folders (for a failed build).
[ -n "${KX_KEEP_WORK:-}" ] || trap 'rm -rf "$work"' EXIT

kx_ensure_deb_src

# fetch <module> <Debian source package>: the unpacked source in $work/<module>.
fetch() {
  local module=$1 package=$2
  mkdir -p "$work/get-$module"
  if (cd "$work/get-$module" && apt-get source -qq "$package" >"$work/get-$module.log" 2>&1); then
    local dir
    dir="$(find "$work/get-$module" -mindepth 1 -maxdepth 1 -type d | head -n1)"
    mv "$dir" "$work/$module"
    echo "$module: Debian's source $(basename "$dir")"
    return
  fi
  local tarball="$module-everywhere-src-$KX_QT_VERSION.tar.xz"
  if [ ! -f "$sources/$tarball" ]; then
    cat "$work/get-$module.log" >&2
    echo "The archive has no source for $package, and $sources/$tarball is missing (set KX_QT_SOURCES)" >&2
    exit 1
  fi
  (cd "$sources" && grep " $tarball\$" SHA256SUMS | sha256sum -c --quiet -) \
    || { echo "$sources/$tarball does not match its SHA256SUMS" >&2; exit 1; }
  tar -xf "$sources/$tarball" -C "$work"
  mv "$work/$module-everywhere-src-$KX_QT_VERSION" "$work/$module"
  echo "$module: $sources/$tarball"
}
fetch qtbase qt6-base
fetch qtserialport qt6-serialport
fetch qtcharts qt6-charts

rm -rf "$cache"
mkdir -p "$cache"
# Qt's own qt.toolchain.cmake loads the one it was built with: keep a copy
# in the cache, so that the cache does not depend on this checkout.
toolchain="$cache/kx7300e-mingw-w64.cmake"
cp "$top/cmake/mingw-w64-x86_64.cmake" "$toolchain"
log="$work/build.log"
step() {
  echo "$1 (log: $log)"
  shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "failed: $*" >&2
    exit 1
  fi
}
mkdir -p "$work/build-qtbase"
cd "$work/build-qtbase"
step "qtbase: configure" "$work/qtbase/configure" -prefix "$cache" "${qtbase_options[@]}" \
  -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${qtbase_cmake[@]}"
step "qtbase: build with $jobs jobs" cmake --build . --parallel "$jobs"
step "qtbase: install" cmake --install .
for module in qtserialport qtcharts; do
  mkdir -p "$work/build-$module"
  cd "$work/build-$module"
  step "$module: configure" "$cache/bin/qt-configure-module" "$work/$module"
  step "$module: build" cmake --build . --parallel "$jobs"
  step "$module: install" cmake --install .
done
echo "$stamp_text" >"$cache/kx7300e-stamp"
echo "Windows Qt is ready: $cache ($(du -sh "$cache" | cut -f1))"
