# Names shared by the Windows build scripts (sourced, not run).
KX_QT_VERSION=6.4.2
KX_MINGW_TRIPLET=x86_64-w64-mingw32
# Debian keeps the host Qt's CMake packages here, not in /usr/lib/cmake.
KX_HOST_QT_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
KX_WINDOWS_QT_DEFAULT="${XDG_CACHE_HOME:-$HOME/.cache}/kx7300e-tool/qt-$KX_QT_VERSION-mingw64"
# The MQTT client library for Windows (scripts/build-windows-mosquitto.sh).
KX_WINDOWS_MOSQUITTO_DEFAULT="${XDG_CACHE_HOME:-$HOME/.cache}/kx7300e-tool/mosquitto-mingw64"
# What the Windows build, its installer and its tests under Wine need.
KX_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64 nsis ninja-build cmake dpkg-dev xz-utils
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev
  fonts-noto-cjk fonts-dejavu-core
  qt6-translations-l10n
  mosquitto mosquitto-clients  # the broker the installed kx7300e-cli publishes to under Wine
)

# kx_ensure_deb_src: deb-src entries beside the deb ones, derived from the
# system's own, when it has none (for apt-get source).
kx_ensure_deb_src() {
  if grep -qsE '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources \
    || grep -qsE '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list; then
    return 0
  fi
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >"/etc/apt/sources.list.d/kx7300e-src-$(basename "$f")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/kx7300e-src.list
  fi
  apt-get update -qq
}
