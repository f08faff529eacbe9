#!/usr/bin/env bash
# Installs what is missing, builds the tool and the simulator, and makes their
# Debian package in build/ (kx7300e-tool_<version>_<arch>.deb). Prints its path;
# install it with: sudo apt-get install ./build/kx7300e-tool_<version>_<arch>.deb
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

"$top/scripts/install-deps.sh" >&2
"$top/scripts/build.sh" kx7300e-tool kx7300e-sim >&2

cd "$top/build"
log="$(mktemp -t kx7300e-cpack.XXXXXX)"
trap 'rm -f "$log"' EXIT
if ! cpack -G DEB >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
# cpack says "CPack: - package: <path> generated."
deb="$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$log")"
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  cat "$log" >&2
  echo "cpack made no .deb" >&2
  exit 1
fi
echo "$deb"
