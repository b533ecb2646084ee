#!/usr/bin/env bash
# The main job: builds Tandrel, starts the bundled demo search service and
# opens the window program against it.
# - With a display (DISPLAY set): the window opens there; harvest as you like
#   and close the window to end.
# - Without one (or with TANDREL_RUN_HEADLESS=1): the window runs on a private
#   X display, a sample keyword is typed, Start pressed and the harvest
#   waited for; then a screenshot is saved and the output file and its first
#   titles are printed.
# TANDREL_DEMO_PORT picks the service's port (default 8765). TANDREL_DPI
# (120, 144, 192, ...) runs the window at that screen DPI; the screenshot is
# then tandrel-window-<dpi>.png.
set -euo pipefail
user_display="${DISPLAY:-}"
source "$(dirname "$0")/session.sh"

tandrel_apply_screen_dpi
port="${TANDREL_DEMO_PORT:-8765}"
work="$BUILD_DIR/run"
mkdir -p "$work"
if ! tandrel_start_search_demo "$work/search-demo.log" "$port"; then
  cat "$work/search-demo.log" >&2
  echo "run: the demo search service did not start on port $port" >&2
  exit 1
fi
echo "run: $(tr -d '\r' <"$work/search-demo.log")" >&2

app="$work/app"
titles="$app/titles.txt"
rm -f "$titles"
tandrel_forget_saved_runs
tandrel_place_window_program "$app" "$port"

if [ -n "$user_display" ] && [ -z "${TANDREL_RUN_HEADLESS:-}" ]; then
  echo "run: opening the window on $user_display; close it to end" >&2
  DISPLAY="$user_display" tandrel_wine "$app/Tandrel.exe" </dev/null || true
  [ -f "$titles" ] && echo "run: titles appended to $titles (GBK)" >&2
  exit 0
fi

# No display: a person's first harvest, done by xdotool on the private display.
tandrel_wine "$app/Tandrel.exe" >"$work/tandrel.log" 2>&1 </dev/null &
window_pid=$!
_tandrel_pids+=("$window_pid")
tandrel_find_main_window || { echo "run: the window did not open" >&2; exit 1; }
sleep 1  # the opening effect
keyword='冰箱漏水'
# Typed Chinese can lose a character (xdotool remaps a key for each one), so
# the keyword is pasted, as a person would paste it, and Start is pressed
# only once the box shows exactly the keyword.
if tandrel_enter_keyword "$keyword"; then
  echo "run: the keyword box holds '$keyword'" >&2
else
  held=$(tandrel_keyword_box_text)
  # Wine does not always hand a copy to the X clipboard: then the box cannot be
  # read back, and the titles in the output file show what was harvested.
  if [ -n "$held" ]; then
    echo "run: the keyword box holds '$held' instead of '$keyword'" >&2
    exit 1
  fi
  # The paste may not have gone in either: the keyword is typed over whatever
  # the box holds, behind a blank that guards the first character.
  tandrel_click "${TANDREL_KEYWORD_BOX[@]}"
  xdotool key ctrl+a
  xdotool type --delay 150 " $keyword"
  echo "run: the keyword box could not be read back (the clipboard stayed empty); the keyword was typed" >&2
fi
tandrel_click "${TANDREL_START[@]}"

# The harvest has ended when no title came for three seconds (two minutes at most).
count() { if [ -f "$titles" ]; then tr -cd '\n' <"$titles" | wc -c; else echo 0; fi; }
last=-1
quiet=0
for _ in $(seq 1 240); do
  now=$(count)
  if [ "$now" -gt 0 ] && [ "$now" -eq "$last" ]; then quiet=$((quiet + 1)); else quiet=0; fi
  last=$now
  [ "$quiet" -ge 6 ] && break
  sleep 0.5
done
shot="$work/tandrel-window${TANDREL_DPI:+-$TANDREL_DPI}.png"
tandrel_window_shot "$shot"
tandrel_click "${TANDREL_CLOSE_BUTTON[@]}"
wait "$window_pid" 2>/dev/null || true

if [ "$(count)" -eq 0 ]; then
  echo "run: the harvest of $keyword listed nothing; see $shot" >&2
  exit 1
fi
echo "run: harvested '$keyword' in the window: $(count) titles"
echo "run: screenshot of the window: $shot"
echo "run: titles appended to $titles (GBK); the first ones:"
iconv -f GBK -t UTF-8 "$titles" | tr -d '\r' | head -n 5 | sed 's/^/  /'
