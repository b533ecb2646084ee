#!/usr/bin/env bash
# The window program with its output file held open by another program (as a
# spreadsheet holds it): the titles wait and arrive once the file is free;
# closing the window while they wait asks first. "Keep trying" keeps the
# window open, "save elsewhere" puts them into a file the Save dialog names.
# Screenshots stay in <build>/e2e-output-wait for a person to see.
#   output_wait_test.sh <build dir>
# Needs what scripts/test.sh sets up: DISPLAY, WINEPREFIX, a wineserver.
set -euo pipefail
[ -z "${TANDREL_E2E_TRACE:-}" ] || set -x

BUILD_DIR=$(cd "$1" && pwd)
source "$(dirname "$0")/../../scripts/wine-env.sh"
out="$BUILD_DIR/e2e-output-wait"
rm -rf "$out"
mkdir -p "$out"
keyword='冰箱'

source "$(dirname "$0")/window_checks.sh"
# A run saved by an earlier test would make Start ask whether to go on with it.
tandrel_forget_saved_runs
# Windows named Tandrel on the screen: the main window, and the question when it is open.
tandrel_windows() { xdotool search --onlyvisible --name '^Tandrel$' 2>/dev/null | wc -l; }
asking() { [ "$(tandrel_windows)" -ge 2 ]; }
not_asking() { [ "$(tandrel_windows)" -le 1 ]; }
ended() { ! kill -0 "$tandrel" 2>/dev/null; }
winpath() { echo "Z:${1//\//\\}"; }

tandrel_start_search_demo "$out/search-demo.log" || fail "the demo search service did not start"
port=$SEARCH_DEMO_PORT

# What the command-line harvester finds for the keyword.
printf '%s\n' "$keyword" >"$out/keywords.txt"
tandrel_wine "$BUILD_DIR/tools/harvest-cli/tandrel-harvest.exe" --base-url "http://127.0.0.1:$port" \
  --output "$(winpath "$out")\\expected.txt" --wait-ms 0 --utf8 --keywords "$(winpath "$out")\\keywords.txt" \
  >/dev/null 2>&1 </dev/null || fail "tandrel-harvest failed"
expected=$(lines "$out/expected.txt")
[ "$expected" -gt 2 ] || fail "the harvester found only $expected titles"

app="$out/app"
titles="$app/titles.txt"
tandrel_place_window_program "$app" "$port" 0
: >"$titles"

# Holds the output file, as another program would, until release.
hold() {
  rm -f "$titles.held" "$titles.release"
  tandrel_wine "$BUILD_DIR/tests/hold_file.exe" "$(winpath "$titles")" 120000 >/dev/null 2>&1 </dev/null &
  holder=$!
  _tandrel_pids+=("$holder")
  wait_for 100 test -f "$titles.held" || fail "the output file could not be held"
}
release() {
  touch "$titles.release"
  wait_for 50 test ! -f "$titles.held" || fail "the output file was not let go of"
}

open_window() {
  tandrel_wine "$app/Tandrel.exe" >"$out/tandrel-$1.log" 2>&1 </dev/null &
  tandrel=$!
  _tandrel_pids+=("$tandrel")
  tandrel_find_main_window || fail "no window"
  sleep 1  # the opening effect
  shot "$1-started"
}
# Harvests the keyword while the output file is held: the run ends with
# every title listed and none in the file.
harvest_held() {
  hold
  local before
  before=$(lines "$titles")
  tandrel_click "${TANDREL_START[@]}"
  xdotool mousemove $((WINDOW_X + 140)) $((WINDOW_Y + 200))
  sleep 1
  wait_for 600 start_enabled || fail "the run did not end"
  shot "$1-waiting"
  [ "$(lines "$titles")" -eq "$before" ] || fail "titles reached a file that was held"
}
close_ended() {
  wait_for 50 ended || fail "the window program did not end $1"
  local status=0
  wait "$tandrel" || status=$?
  [ "$status" -eq 0 ] || fail "the window program ended with $status $1"
}

open_window w1
idle_start=$(start_of w1-started)
tandrel_click "${TANDREL_KEYWORD_BOX[@]}"
# A leading blank (keywords lose their blanks) guards the first character
# xdotool may lose right after remapping a key.
xdotool type --delay 150 " $keyword"

# ---- keep trying: the window stays open, the titles arrive once the file is free
harvest_held 01
tandrel_click "${TANDREL_CLOSE_BUTTON[@]}"
wait_for 100 asking || fail "closing with titles waiting asked nothing"
sleep 0.5
import -window root "$out/02-question.png"
xdotool key Return  # the default answer: keep trying
wait_for 50 not_asking || fail "the question stayed open"
sleep 2
ended && fail "the window closed although the user chose to keep trying"
release
wait_for 100 at_least "$titles" "$expected" || fail "the waiting titles did not arrive once the file was free"
shot 03-written
cmp -s "$titles" "$out/expected.txt" || fail "the titles that waited differ from the harvester's"

# ---- save elsewhere: the Save dialog names another file, the window ends
harvest_held 04
tandrel_click "${TANDREL_CLOSE_BUTTON[@]}"
wait_for 100 asking || fail "closing with titles waiting asked nothing"
xdotool key n  # 否(N): save elsewhere
save_dialog_open() { [ -n "$(xdotool search --onlyvisible --name '另存为|Save' 2>/dev/null | head -1)" ]; }
wait_for 100 save_dialog_open || fail "no Save dialog"
sleep 1
import -window root "$out/05-save-dialog.png"
saved="$out/saved.txt"
xdotool key ctrl+a
xdotool type --delay 50 "$(winpath "$saved")"
xdotool key Return
close_ended "after saving"
release
cmp -s "$saved" "$out/expected.txt" || fail "the saved file does not hold the waiting titles"
cmp -s "$titles" "$out/expected.txt" || fail "titles saved elsewhere reached the output file too"

# ---- nothing waits: the window closes at once, without a question
open_window w2
tandrel_click "${TANDREL_CLOSE_BUTTON[@]}"
close_ended "with nothing waiting"

echo "output wait end to end: $expected titles waited, then were written or saved elsewhere"
