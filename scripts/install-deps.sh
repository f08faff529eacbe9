#!/usr/bin/env bash
# Installs the Debian packages the project needs, those that are missing only.
# Works as root or through sudo. With arguments, installs those packages
# instead (scripts/build-windows-qt.sh names the Windows build's).
set -euo pipefail

packages=(
  build-essential cmake pkg-config      # compiler and build
  qt6-base-dev qt6-serialport-dev       # Qt Widgets, Qt Test, Qt Serial Port
  qt6-charts-dev                        # the trend chart
  qt6-translations-l10n                 # Qt's own dialogs and buttons in Chinese
  fonts-noto-cjk                        # the Chinese texts
  fonts-dejavu-core                     # the Latin text of the report
  libmodbus-dev                         # independent MODBUS master in the simulator's tests
  libmosquitto-dev                      # kx7300e-cli publishes readings to an MQTT broker
  mosquitto mosquitto-clients           # the broker and mosquitto_sub in the MQTT test
  xvfb xauth                            # a display for the demo on a machine without one
  dpkg-dev                              # dpkg-shlibdeps: the package's library dependencies
  lintian                               # the package test: Debian's checker
  desktop-file-utils appstream          # the package test: desktop entry and metadata
  libxml2-utils                         # the package test: the icon
  poppler-utils                         # the report test: pdftotext, pdffonts
  clang libclang-rt-dev                 # the sanitizer tree and the fuzz targets
  time                                  # /usr/bin/time in the start-up benchmark
  valgrind                              # the display's instruction profile (bench/profile-display.sh)
)
[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "Missing packages: ${missing[*]}; run this as root or install sudo." >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
