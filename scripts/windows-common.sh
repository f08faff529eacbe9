# Names shared by the Windows build scripts (sourced, not run).
KX_QT_VERSION=6.4.2
KX_MINGW_TRIPLET=x86_64-w64-mingw32
# Debian keeps the host Qt's CMake packages here, not in /usr/lib/cmake.
KX_HOST_QT_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
KX_WINDOWS_QT_DEFAULT="${XDG_CACHE_HOME:-$HOME/.cache}/kx7300e-tool/qt-$KX_QT_VERSION-mingw64"
# What the Windows build, its installer and its tests under Wine need.
KX_WINDOWS_PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64 nsis ninja-build cmake dpkg-dev xz-utils
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev
  fonts-noto-cjk fonts-dejavu-core
  qt6-translations-l10n
)
