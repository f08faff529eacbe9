#!/usr/bin/env bash
# Checks that the layers include only downwards:
#   src/core  includes core only                   ("core/...")
#   src/link  includes core and link               ("core/...", "link/...")
#   src/ops   includes core, link and ops          ("core/...", "link/...", "ops/...")
#   src/ui    includes core, link, ops and ui
#   src/cli   includes core, link, ops and cli (Qt Core only)
#   sim/      includes none of them (the simulator is written apart)
# that nothing below ui runs an event loop of its own, and that core and ops
# use no Qt module but Qt Core (when Qt Core's headers
# are found). Every project include names its layer. Prints each offending
# line and exits 1 when there is one.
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
check src/ops 'core/|link/|ops/'
check src/ui 'core/|link/|ops/|ui/'
# The command-line tool stands on ops, beside ui: no widgets.
check src/cli 'core/|link/|ops/|cli/'
# The simulator includes its own files by their plain names.
sim_hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*"(core|link|ops|ui)/' sim || true)
if [ -n "$sim_hits" ]; then
  echo "sim/ must not include the tool's layers:"
  echo "$sim_hits"
  bad=1
fi

# No nested event loop below the window: nothing in core, link or ops waits
# with events.
loop_hits=$(grep -rnE 'processEvents|QEventLoop|EventWait' src/core src/link src/ops --include='*.h' --include='*.cpp' || true)
if [ -n "$loop_hits" ]; then
  echo "core, link and ops must not run an event loop of their own:"
  echo "$loop_hits"
  bad=1
fi

# Qt Core only in core, ops and cli: every <Q...> header they include is one of Qt Core's.
qtcore=""
for dir in "$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || true)" /usr/include/x86_64-linux-gnu/qt6 /usr/include/qt6; do
  if [ -n "$dir" ] && [ -d "$dir/QtCore" ]; then qtcore="$dir/QtCore"; break; fi
done
if [ -n "$qtcore" ]; then
  for folder in src/core src/ops src/cli; do
    [ -d "$folder" ] || continue
    while IFS= read -r line; do
      header=$(sed -E 's/.*<(Q[A-Za-z0-9_]*)>.*/\1/' <<<"${line#*:*:}")
      if [ ! -e "$qtcore/$header" ]; then
        echo "$folder uses Qt Core only; not a Qt Core header: $line"
        bad=1
      fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q[A-Za-z0-9_]*>' "$folder" \
               --include='*.h' --include='*.cpp' || true)
  done
fi
[ "$bad" -eq 0 ] && echo "includes follow the layers"
exit "$bad"
