#!/usr/bin/env bash
# Drives the settings window of the real Tandrel.exe as a person would, with
# xdotool on the test display: opens it from the window menu, looks at it,
# cancels with Escape (Tandrel.ini stays byte for byte), opens it with
# Ctrl+, refuses a bad value, then saves a good one; then harvests and takes
# the window with its progress figures during and after the run.
# Screenshots stay in <build>/e2e-settings[-DPI] for a person to see; with
# TANDREL_DPI the screen has that DPI for the run.
#   settings_window_test.sh <build dir>
# Needs what scripts/test.sh sets up: DISPLAY, WINEPREFIX, a wineserver.
set -euo pipefail

BUILD_DIR=$(cd "$1" && pwd)
source "$(dirname "$0")/../../scripts/wine-env.sh"
# A run saved by an earlier test would make Start ask whether to go on with it.
tandrel_forget_saved_runs
out="$BUILD_DIR/e2e-settings${TANDREL_DPI:+-$TANDREL_DPI}"
rm -rf "$out"
mkdir -p "$out"
tandrel_apply_screen_dpi

fail() {
  echo "FAIL: $*" >&2
  import -window root "$out/failure.png" 2>/dev/null || true
  exit 1
}
menu_open() { xdotool search --onlyvisible --name '^Ex_ZizivuDE_Menu$' >/dev/null; }
settings_open() { xdotool search --onlyvisible --name '^设置$' >/dev/null; }
settings_closed() { ! settings_open; }
# The keyboard to the settings window, as a window manager gives it a new window.
settings_focus() { xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^设置$' | head -1)"; }
# Saves the settings window's pixels: settings_shot <name>
settings_shot() {
  local window
  window=$(xdotool search --onlyvisible --name '^设置$' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "$(tandrel_px 440)x$(tandrel_px 356)+$X+$Y" +repage "$out/$1.png"
}

tandrel_start_search_demo "$out/search-demo.log" || fail "the demo search service did not start"
app="$out/app"
tandrel_place_window_program "$app" "$SEARCH_DEMO_PORT" 300
# A person's file: a comment in Chinese and a key the program does not know.
{
  printf '; 我的设置\r\n'
  cat "$app/Tandrel.ini"
  printf '[mine]\r\nkeep=1\r\n'
} | iconv -f UTF-8 -t GBK >"$app/Tandrel.ini.new"
mv "$app/Tandrel.ini.new" "$app/Tandrel.ini"
cp "$app/Tandrel.ini" "$out/ini-before"
tandrel_wine "$app/Tandrel.exe" >"$out/tandrel.log" 2>&1 </dev/null &
tandrel=$!
_tandrel_pids+=("$tandrel")
tandrel_find_main_window || fail "no window"
sleep 1  # the opening effect

# ---- from the window menu: its last item
tandrel_click "${TANDREL_MENU_BUTTON[@]}"
tandrel_wait_for 100 menu_open || fail "no window menu"
menu=$(xdotool search --onlyvisible --name '^Ex_ZizivuDE_Menu$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$menu")"
sleep 0.5  # drawn
import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$out/01-menu.png"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - $(tandrel_px 19))) click 1
tandrel_wait_for 100 settings_open || fail "the menu's last item opened no settings window"
sleep 0.5
settings_shot 02-settings
settings_focus
xdotool key Escape
tandrel_wait_for 100 settings_closed || fail "Escape left the settings window open"
cmp -s "$app/Tandrel.ini" "$out/ini-before" || fail "Escape changed Tandrel.ini"

# ---- Ctrl+, from the main window; a bad pause is refused
xdotool windowfocus --sync "$MAIN_WINDOW"
xdotool key ctrl+comma
tandrel_wait_for 100 settings_open || fail "Ctrl+, opened no settings window"
sleep 0.5
settings_focus
xdotool key Tab ctrl+a
xdotool type --delay 120 'abc'
xdotool key Return
sleep 0.5
settings_open || fail "a bad pause closed the window"
settings_shot 03-refused
cmp -s "$app/Tandrel.ini" "$out/ini-before" || fail "a bad pause was saved"
xdotool key ctrl+a
xdotool type --delay 120 '250'
xdotool key Return
tandrel_wait_for 100 settings_closed || fail "a good pause did not close the window"
iconv -f GBK -t UTF-8 "$app/Tandrel.ini" | tr -d '\r' >"$out/ini-after.txt"
grep -qx '; 我的设置' "$out/ini-after.txt" || fail "the comment was lost"
grep -qx 'keep=1' "$out/ini-after.txt" || fail "the unknown key was lost"
grep -qx 'pause=250' "$out/ini-after.txt" || fail "the pause was not saved"

# ---- a harvest: the figures under the status line while it runs and after it
tandrel_click "${TANDREL_KEYWORD_BOX[@]}"
# A leading blank (keywords lose their blanks) guards the first character
# xdotool may lose right after remapping a key.
xdotool type --delay 150 ' 冰箱'
sleep 0.5
tandrel_click "${TANDREL_START[@]}"
sleep 2
tandrel_window_shot "$out/04-running.png"
tandrel_click "${TANDREL_STOP[@]}"
sleep 1
tandrel_window_shot "$out/05-stopped.png"
tandrel_click "${TANDREL_CLOSE_BUTTON[@]}"
tandrel_wait_for 100 bash -c "! kill -0 $tandrel 2>/dev/null" || fail "the window program did not end"
echo "settings window end to end: screenshots in $out"
