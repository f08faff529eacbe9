#!/usr/bin/env bash
# Checks that the layers include only downwards:
#   src/core  includes core only            ("core/...")
#   src/link  includes core and link        ("core/...", "link/...")
#   src/ui    includes core, link and ui
#   sim/      includes none of them (the simulator is written apart)
# Every project include names its layer. Prints each offending line and
# exits 1 when there is one.
set -euo pipefail
top="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$top"

bad=0
check() { # folder, allowed prefixes (extended regex)
  local folder="$1" allowed="$2"
  [ -d "$folder" ] || return 0
  local hits
  hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" \
           --include='*.h' --include='*.cpp' | grep -vE "#[[:space:]]*include[[:space:]]*\"($allowed)" || true)
  if [ -n "$hits" ]; then
    echo "$folder may include only \"$allowed\":"
    echo "$hits"
    bad=1
  fi
}

check src/core 'core/'
check src/link 'core/|link/'
check src/ui 'core/|link/|ui/'
# The simulator includes its own files by their plain names.
sim_hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*"(core|link|ui)/' sim || true)
if [ -n "$sim_hits" ]; then
  echo "sim/ must not include the tool's layers:"
  echo "$sim_hits"
  bad=1
fi
[ "$bad" -eq 0 ] && echo "includes follow the layers"
exit "$bad"
