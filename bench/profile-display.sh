#!/usr/bin/env bash
# Counts the instructions the tool spends showing all-channel passes, with
# valgrind's callgrind: 10 x 160 and 10 x 40 sensors on a memory line that
# answers every read at once, the page "数据查询" in front (offscreen). The
# counts do not depend on the machine's load, so they compare two versions
# of the code where processor-time figures would be noise.
#   bench/profile-display.sh [passes] [steady]     (default 3)
# Prints the instructions per pass and where they go: the inclusive cost per
# pass of the steps that show a pass (painting, and in it each kind of
# control; the grid's blanking and values; the reply's hex text). Every
# value differs from the pass before, so no box is copied as drawn before:
# the most a pass costs. With "steady", every pass shows the values of the
# pass before, so every box is copied as drawn before. The
# callgrind files stay in the folder it names, for callgrind_annotate or
# kcachegrind.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
passes="${1:-3}"
steady=()
[ "${2:-}" = steady ] && steady=(--steady)
build="${KX_BUILD_DIR:-$top/build}"
"$top/scripts/install-deps.sh" >/dev/null
"$top/scripts/build.sh" display_profile >/dev/null

out="$(mktemp -d -t kx7300e-profile.XXXXXX)"
for sensors in 160 40; do
  file="$out/callgrind.10x$sensors"
  QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$file" \
    --toggle-collect='*MeasuredPasses*' "$build/bin/display_profile" \
    --sensors "$sensors" --passes "$passes" "${steady[@]}" >/dev/null 2>"$out/valgrind.10x$sensors.log"
  total="$(awk '/^summary:|^totals:/ { print $2; exit }' "$file")"
  awk -v t="$total" -v p="$passes" -v s="$sensors" 'BEGIN {
    printf "10 x %d sensors: %.1f million instructions per pass\n", s, t / p / 1e6 }'
  callgrind_annotate --inclusive=yes --threshold=100 "$file" 2>/dev/null \
    | awk -v p="$passes" -v t="$total" -v q="'" '
        BEGIN {
          n = split("QWidgetRepaintManager::sync()|painting (all of it)|" \
                    "kx::GroupCanvas::paintEvent(|  grid groups (GroupCanvas)|" \
                    "kx::GroupCanvas::paintBox(|    boxes drawn (panel and text)|" \
                    "QLineEdit::paintEvent(|  other one-line boxes (QLineEdit)|" \
                    "kx::PanelCacheStyle::drawPrimitive(|  box panels, kept (PanelCacheStyle)|" \
                    "QFusionStyle::drawPrimitive(|  drawn by the style itself (Fusion)|" \
                    "QLabel::paintEvent(|  labels (QLabel)|" \
                    "QGroupBox::paintEvent(|  group frames (QGroupBox)|QPlainTextEdit::paintEvent(|  txtState|" \
                    "kx::DisplayGrid::blank(|blanking groups|kx::DisplayGrid::setValue(|values into boxes|" \
                    "QWidget::setPalette(|  palettes set (blanking and values)|" \
                    "QLineEdit::setText(|  texts set (values)|" \
                    "kx::StatusView::setStateText(|reply in hex (txtState)", f, "|")
          for (i = 1; i < n; i += 2) { key[(i + 1) / 2] = f[i]; name[(i + 1) / 2] = f[i + 1] }
          keys = int(n / 2)
        }
        $0 ~ q "[0-9]" { next }             # a recursive call is inside its first one
        {
          for (i = 1; i <= keys; i++)
            if (!(i in cost) && index($0, key[i])) { x = $1; gsub(",", "", x); cost[i] = x }
        }
        END {
          for (i = 1; i <= keys; i++)
            if (i in cost) printf "    %-38s %7.1f M per pass  %5.1f %%\n", name[i], cost[i] / p / 1e6, 100 * cost[i] / t
        }'
  echo
done
echo "callgrind files: $out"
