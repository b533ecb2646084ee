#!/usr/bin/env bash
# Drives the real Tandrel.exe as a person would, with xdotool on the test
# display, against the demo search service: types a keyword, harvests,
# stops a second run, copies titles from the list with the keys and its
# context menu, clears it, empties the keyword box, pins the window from its
# menu and closes it; then, in a second window, harvests and stops with the
# keyboard alone. Screenshots stay in <build>/e2e for a person to see.
#   main_window_test.sh <build dir>
# Needs what scripts/test.sh sets up: DISPLAY, WINEPREFIX, a wineserver.
set -euo pipefail

BUILD_DIR=$(cd "$1" && pwd)
source "$(dirname "$0")/../../scripts/wine-env.sh"
out="$BUILD_DIR/e2e"
rm -rf "$out"
mkdir -p "$out"
keyword='冰箱'  # titles arrive over several search words

source "$(dirname "$0")/window_checks.sh"
press_start() {
  tandrel_click "${TANDREL_START[@]}"
  xdotool mousemove $((WINDOW_X + 140)) $((WINDOW_Y + 200))  # off the button: its normal look
}
menu_open() { xdotool search --onlyvisible --name '^Ex_ZizivuDE_Menu$' >/dev/null; }
menu_closed() { ! menu_open; }

tandrel_start_search_demo "$out/search-demo.log" || fail "the demo search service did not start"
port=$SEARCH_DEMO_PORT

# ---- what the command-line harvester finds for the keyword
printf '%s\n' "$keyword" >"$out/keywords.txt"
winout="Z:${out//\//\\}"
tandrel_wine "$BUILD_DIR/tools/harvest-cli/tandrel-harvest.exe" --base-url "http://127.0.0.1:$port" \
  --output "$winout\\expected.txt" --wait-ms 0 --utf8 --keywords "$winout\\keywords.txt" \
  >/dev/null 2>&1 </dev/null || fail "tandrel-harvest failed"
expected=$(lines "$out/expected.txt")
[ "$expected" -gt 2 ] || fail "the harvester found only $expected titles"

# ---- the window program beside its settings
app="$out/app"
titles="$app/titles.txt"
tandrel_place_window_program "$app" "$port" 300
tandrel_forget_saved_runs
tandrel_wine "$app/Tandrel.exe" >"$out/tandrel.log" 2>&1 </dev/null &
tandrel=$!
_tandrel_pids+=("$tandrel")
tandrel_find_main_window || fail "no window"
sleep 1  # the opening effect
shot 01-started
idle_status=$(status_of 01-started)
idle_start=$(start_of 01-started)

# ---- type a keyword and harvest it: the harvester's titles, in its order
tandrel_click "${TANDREL_KEYWORD_BOX[@]}"
# xdotool may lose a character it types right after remapping a key;
# slow typing and a leading blank (keywords lose their blanks) guard it.
xdotool type --delay 150 " $keyword"
shot 02-typed
press_start
wait_for 900 at_least "$titles" "$expected" || fail "the window listed $(lines "$titles") of $expected titles"
wait_for 600 start_enabled || fail "the first run did not end"
shot 03-finished
[ "$(lines "$titles")" -eq "$expected" ] || fail "the window wrote $(lines "$titles") titles, expected $expected"
cmp -s "$titles" "$out/expected.txt" || fail "the window's titles differ from the harvester's"
finished_status=$(status_of 03-finished)
[ "$finished_status" != "$idle_status" ] || fail "the status line did not change"

# ---- a second run, stopped while it lists: nothing comes after Stop
press_start
wait_for 600 more_than "$titles" "$expected" || fail "the second run listed nothing"
shot 04-running
running_status=$(status_of 04-running)
tandrel_click "${TANDREL_STOP[@]}"
status_changed() { shot poll && [ "$(status_of poll)" != "$running_status" ]; }
wait_for 100 status_changed || fail "Stop did not change the status line"
stopped_at=$(lines "$titles")
sleep 2  # nothing may arrive now
[ "$(lines "$titles")" -eq "$stopped_at" ] || fail "titles arrived after Stop"
[ "$stopped_at" -lt $((2 * expected)) ] || fail "the second run ended before Stop"
shot 05-stopped
stopped_status=$(status_of 05-stopped)
[ "$stopped_status" != "$finished_status" ] && [ "$stopped_status" != "$idle_status" ] ||
  fail "the status line does not tell a stopped run"

# ---- copying from the list: Ctrl+A, Ctrl+C, then the list's context menu
# The stopped run listed the harvester's first titles, in its order.
listed=$((stopped_at - expected))
clipboard() { tandrel_wine "$BUILD_DIR/tests/clipboard_text.exe" "$@" </dev/null 2>/dev/null; }
# The first n titles in UTF-8, CR LF between them and none after the last.
first_titles() { iconv -f GBK -t UTF-8 "$out/expected.txt" | head -n "$1" | head -c -2; }
first_row=(120 64)
tandrel_click "${first_row[@]}"
xdotool key ctrl+a
xdotool key ctrl+c
shot 06-all-selected
clipboard >"$out/clip-all.txt" || fail "Ctrl+C put no text on the clipboard"
first_titles "$listed" >"$out/clip-all-expected.txt"
cmp -s "$out/clip-all.txt" "$out/clip-all-expected.txt" || fail "Ctrl+A, Ctrl+C copied other titles"
clipboard --ansi >"$out/clip-all-gbk.txt" || fail "Ctrl+C put no GBK text on the clipboard"
iconv -f UTF-8 -t GBK "$out/clip-all-expected.txt" | cmp -s - "$out/clip-all-gbk.txt" ||
  fail "the clipboard's GBK text differs"
list_menu() {
  tandrel_click "${first_row[@]}"  # the list takes the keys
  xdotool key Home                 # only the first row selected, and in view
  xdotool mousemove $((WINDOW_X + first_row[0])) $((WINDOW_Y + first_row[1])) click 3
  wait_for 100 menu_open || fail "no context menu on the list"
  sleep 0.5  # drawn
  import -window root "$out/$1.png"
}
list_menu 07-list-menu
xdotool key c  # the copy item's access key
wait_for 50 menu_closed || fail "the context menu stayed open"
clipboard >"$out/clip-one.txt" || true
first_titles 1 >"$out/clip-one-expected.txt"
cmp -s "$out/clip-one.txt" "$out/clip-one-expected.txt" || fail "the menu's copy item copied other titles"
list_menu 08-list-menu
xdotool key l  # clear the list
wait_for 50 menu_closed || fail "the context menu stayed open"
xdotool mousemove $((WINDOW_X + 140)) $((WINDOW_Y + 200))
sleep 0.5
shot 09-cleared
list_of() { crop "$1" 230x230+14+56; }
[ "$(list_of 09-cleared)" = "$(list_of 01-started)" ] || fail "the menu's clear item left rows in the list"
[ "$(lines "$titles")" -eq "$stopped_at" ] || fail "clearing the list touched the output file"

# ---- a double click empties the keyword box: Start then harvests nothing
tandrel_click "${TANDREL_KEYWORD_BOX[@]}" 2
shot 10-emptied
press_start
sleep 1  # an empty run ends at once
shot 11-start-empty
[ "$(lines "$titles")" -eq "$stopped_at" ] || fail "an empty keyword box still harvested"
[ "$(status_of 11-start-empty)" = "$stopped_status" ] || fail "an empty run changed the status line"

# ---- pin the window from its menu; the menu then offers to unpin
open_menu() {
  tandrel_click "${TANDREL_MENU_BUTTON[@]}"
  wait_for 100 menu_open || fail "no menu"
  local menu
  menu=$(xdotool search --onlyvisible --name '^Ex_ZizivuDE_Menu$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  menu_x=$X
  menu_y=$Y
  sleep 0.5  # drawn
  import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/$1.png"
  first_item="$((WIDTH - 50))x16+36+11"
}
open_menu 12-menu
unpinned_item=$(crop 12-menu "$first_item")
xdotool mousemove $((menu_x + 40)) $((menu_y + 19)) click 1  # the first item
wait_for 50 menu_closed || fail "the menu stayed open"
open_menu 13-menu-pinned
[ "$(crop 13-menu-pinned "$first_item")" != "$unpinned_item" ] || fail "the menu does not offer to unpin"
xdotool key Escape
wait_for 50 menu_closed || fail "Escape left the menu open"

# ---- close: the program ends with exit code 0
tandrel_click "${TANDREL_CLOSE_BUTTON[@]}"
wait_for 100 bash -c "! kill -0 $tandrel 2>/dev/null" || fail "the window program did not end"
status=0
wait "$tandrel" || status=$?
[ "$status" -eq 0 ] || fail "the window program ended with $status"
# ---- the keyboard alone: a fresh window has the keyword box focused; type,
# Tab to Start, Space; Tab past Stop to the list; back to Stop and Space.
tandrel_wine "$app/Tandrel.exe" >"$out/tandrel-keys.log" 2>&1 </dev/null &
tandrel=$!
_tandrel_pids+=("$tandrel")
tandrel_find_main_window || fail "no second window"
sleep 1  # the opening effect
xdotool windowfocus --sync "$MAIN_WINDOW"  # what a window manager does for a new window
shot k01-started
idle_start=$(start_of k01-started)
# The box's text through the keyboard's own copy (Ctrl+A, Ctrl+C).
typed_text() {
  printf '' | xclip -selection clipboard
  xdotool key --delay 100 ctrl+a ctrl+c
  local i
  for i in $(seq 1 20); do
    xclip -o -selection clipboard 2>/dev/null | tr -d '\r' | grep -q . && break
    sleep 0.1
  done
  xclip -o -selection clipboard 2>/dev/null | tr -d '\r' | tr -d ' '
}
for try in 1 2 3; do
  xdotool key ctrl+a BackSpace
  xdotool type --delay 150 " $keyword"
  [ "$(typed_text)" = "$keyword" ] && break
  [ "$try" -lt 3 ] || fail "typing into the focused keyword box gave '$(typed_text)'"
done
xdotool key End  # the selection of the copy goes; the text stays
xdotool key Tab
sleep 0.5  # the focus fade
shot k02-start-focused
[ "$(start_of k02-start-focused)" != "$idle_start" ] || fail "Tab left no focus mark on Start"
before_keys=$(lines "$titles")
xdotool key space
# When the box holds exactly the keyword of the run stopped above, Start asks
# whether to go on with it, in a message box of its own; N (No) starts anew.
question_open() { [ "$(xdotool search --onlyvisible --name '^Tandrel$' | wc -l)" -ge 2 ]; }
if wait_for 30 question_open; then
  sleep 0.5  # drawn
  import -window root "$out/k02-question.png"
  xdotool key n
fi
wait_for 600 more_than "$titles" "$before_keys" || fail "Space on Start harvested nothing"
xdotool key Tab Tab  # Start is disabled while it runs: Stop, then the list
xdotool key Down     # the list takes the arrows: its first row in view
shot k03-list-focused
xdotool key shift+Tab space
wait_for 100 start_enabled || fail "Shift+Tab, Space did not stop the run"
stopped_keys=$(lines "$titles")
sleep 2  # nothing may arrive now
[ "$(lines "$titles")" -eq "$stopped_keys" ] || fail "titles arrived after the keyboard's Stop"
[ "$stopped_keys" -lt $((before_keys + expected)) ] || fail "the keyboard's run ended before Stop"
shot k04-stopped
[ "$(status_of k04-stopped)" = "$stopped_status" ] || fail "the status line does not tell a stopped run"
# The window menu from the keyboard, and Escape closes it.
xdotool key alt+space
wait_for 100 menu_open || fail "Alt+Space opened no window menu"
sleep 0.5  # drawn
import -window root "$out/k05-window-menu.png"
xdotool key Escape
wait_for 50 menu_closed || fail "Escape left the window menu open"
xdotool key alt+F4
wait_for 100 bash -c "! kill -0 $tandrel 2>/dev/null" || fail "Alt+F4 did not end the second window"

echo "main window end to end: $expected titles, screenshots in $out"
