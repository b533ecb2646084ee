# Sourced by the scripts that run Windows programs: a prepared Wine prefix,
# a private Xvfb display and one persistent wineserver, all stopped on exit;
# the demo search service on request.
# Needs: BUILD_DIR. Sets: WINE, WINEPREFIX, DISPLAY (SEARCH_DEMO_PORT).

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
# Wine maps its shared user data page at a fixed address while a process
# starts; in a randomised address space something else now and then sits there
# first, and the process ends at once (status 1, "failed to map the shared user
# data", silent under WINEDEBUG=-all). So Wine runs with the address space
# laid out the same way every time, where that page is free.
WINE_FIXED=(setarch "$(uname -m)" -R "$WINE")
export WINEPREFIX="${TANDREL_WINEPREFIX:-$BUILD_DIR/wineprefix}"
export WINEDEBUG=-all
# winedbg off: a crashing test fails at once instead of waiting in the debugger.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
export WINEARCH=win64

_tandrel_pids=()
tandrel_stop_started() {
  local pid
  # The prefix's own DPI back while its server still runs.
  tandrel_restore_screen_dpi
  # Every Wine process of the session (services, desktop) ends with it, so none
  # is left behind holding a display that is about to go.
  if [ "${#_tandrel_pids[@]}" -gt 0 ]; then "$WINESERVER" -k >/dev/null 2>&1 || true; fi
  for pid in "${_tandrel_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${_tandrel_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  _tandrel_pids=()
}
trap tandrel_stop_started EXIT

# Wine runs under zh_CN.UTF-8 so that its ANSI code page is 936.
tandrel_wine() { LC_ALL=zh_CN.UTF-8 "${WINE_FIXED[@]}" "$@"; }

tandrel_prepare_prefix() {
  local stamp="$WINEPREFIX/.tandrel-ready"
  [ -f "$stamp" ] && return 0
  echo "wine: preparing prefix $WINEPREFIX" >&2
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  LC_ALL=zh_CN.UTF-8 "${WINE_FIXED[@]}" wineboot -i >/dev/null 2>&1 || true
  "$WINESERVER" -w
  # The toolkit asks for these faces by name; map them to the installed CJK font.
  local reg="$WINEPREFIX/cjk-fonts.reg"
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"微软雅黑"="WenQuanYi Micro Hei"
"Microsoft YaHei"="WenQuanYi Micro Hei"
"宋体"="WenQuanYi Micro Hei"
"SimSun"="WenQuanYi Micro Hei"
REG
  } > "$reg"
  LC_ALL=zh_CN.UTF-8 "${WINE_FIXED[@]}" regedit /S "$reg" >/dev/null 2>&1
  "$WINESERVER" -w
  touch "$stamp"
}

tandrel_start_display() {
  local fdfile
  fdfile=$(mktemp)
  # -displayfd picks a free display, so parallel runs never collide.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  _tandrel_pids+=($!)
  local i
  for i in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(tr -d '[:space:]' < "$fdfile")"
  rm -f "$fdfile"
  [ "$DISPLAY" != ":" ] || { echo "wine: Xvfb did not start" >&2; return 1; }
}

tandrel_end_wineserver() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  "$WINESERVER" -w >/dev/null 2>&1 || true
}

tandrel_start_wineserver() {
  # A server left by an earlier session would lend this one its desktop, made
  # on a display that is gone.
  tandrel_end_wineserver
  local try server
  for try in 1 2 3; do
    "$WINESERVER" -f -p >/dev/null 2>&1 &
    server=$!
    # Warm-up: Wine's own services start now, not inside a test that reads pipes.
    LC_ALL=zh_CN.UTF-8 "${WINE_FIXED[@]}" cmd /c exit >/dev/null 2>&1 </dev/null || true
    # A warm-up quicker than the server starts a passing server of its own.
    if kill -0 "$server" 2>/dev/null; then
      _tandrel_pids+=("$server")
      return 0
    fi
    tandrel_end_wineserver
  done
  echo "wine: the persistent Wine server did not start" >&2
  return 1
}

tandrel_wine_session() {
  tandrel_prepare_prefix
  tandrel_start_display
  tandrel_start_wineserver
}

# Starts the demo search service in the background on the given port, or on
# a free one when none is given; sets SEARCH_DEMO_PORT. Stopped on exit.
#   tandrel_start_search_demo <log file> [port]
tandrel_start_search_demo() {
  local log=$1 wanted=${2:-} port pid try i
  for try in 1 2 3 4 5; do
    port=${wanted:-$((20000 + RANDOM % 20000))}
    LC_ALL=zh_CN.UTF-8 "$WINE" "$BUILD_DIR/tools/search-demo/tandrel-search-demo.exe" --port "$port" \
      >"$log" 2>&1 </dev/null &
    pid=$!
    for i in $(seq 1 200); do
      if grep -q listening "$log" 2>/dev/null; then
        _tandrel_pids+=("$pid")
        SEARCH_DEMO_PORT=$port
        return 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -z "$wanted" ] || break
  done
  return 1
}

# Writes the window program and its settings into a folder of their own.
#   tandrel_place_window_program <folder> <search port> [pause ms]
tandrel_place_window_program() {
  mkdir -p "$1"
  cp "$BUILD_DIR/app/Tandrel.exe" "$1/"
  printf '[search]\r\naddress=http://127.0.0.1:%s\r\npause=%s\r\n[output]\r\nfile=titles.txt\r\n' \
    "$2" "${3:-200}" >"$1/Tandrel.ini"
}

# Forgets the runs the window programs of this prefix saved to go on with
# later, so that Start asks nothing about an earlier session's run.
tandrel_forget_saved_runs() {
  rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Local/Tandrel/runs
}

# Waits for the main window on $DISPLAY and sets WINDOW_X, WINDOW_Y (its
# top-left corner on the screen) and MAIN_WINDOW.
tandrel_find_main_window() {
  MAIN_WINDOW=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tandrel$' | head -1) || return 1
  eval "$(xdotool getwindowgeometry --shell "$MAIN_WINDOW")"
  WINDOW_X=$X
  WINDOW_Y=$Y
}
# The screen DPI the session's programs see: TANDREL_DPI (96 when unset).
TANDREL_SCREEN_DPI=${TANDREL_DPI:-96}
# A logical length (1/96 inch) in device pixels at that DPI: tandrel_px <n>
tandrel_px() { echo $((($1 * TANDREL_SCREEN_DPI + 48) / 96)); }
# Gives the prefix the screen DPI TANDREL_DPI (LogPixels) until the session
# ends; nothing without TANDREL_DPI.
_tandrel_saved_dpi=
tandrel_apply_screen_dpi() {
  [ -n "${TANDREL_DPI:-}" ] || return 0
  local key='HKCU\Control Panel\Desktop'
  _tandrel_saved_dpi=$(tandrel_wine reg query "$key" /v LogPixels 2>/dev/null </dev/null | tr -d '\r' |
    awk '$1 == "LogPixels" { print $3 }') || true  # no value of its own: the query fails
  _tandrel_saved_dpi=${_tandrel_saved_dpi:-none}
  tandrel_wine reg add "$key" /v LogPixels /t REG_DWORD /d "$TANDREL_DPI" /f >/dev/null 2>&1 </dev/null
}
tandrel_restore_screen_dpi() {
  [ -n "$_tandrel_saved_dpi" ] || return 0
  local key='HKCU\Control Panel\Desktop'
  if [ "$_tandrel_saved_dpi" = none ]; then
    tandrel_wine reg delete "$key" /v LogPixels /f >/dev/null 2>&1 </dev/null || true
  else
    tandrel_wine reg add "$key" /v LogPixels /t REG_DWORD /d "$((_tandrel_saved_dpi))" /f \
      >/dev/null 2>&1 </dev/null || true
  fi
  _tandrel_saved_dpi=
}
# Polls a command for up to $1 tenths of a second: tandrel_wait_for <tenths> <command...>
tandrel_wait_for() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
# Clicks a (logical) client point of the main window: tandrel_click x y [repeat]
tandrel_click() {
  xdotool mousemove $((WINDOW_X + $(tandrel_px "$1"))) $((WINDOW_Y + $(tandrel_px "$2"))) \
    click --repeat "${3:-1}" --delay 60 1
}
# The main window's points a person uses.
TANDREL_KEYWORD_BOX=(337 100)
TANDREL_START=(337 197)
TANDREL_STOP=(337 259)
TANDREL_MENU_BUTTON=(321 16)
TANDREL_CLOSE_BUTTON=(382 16)
# What the keyword box holds: selected and copied in the window (Ctrl+A,
# Ctrl+C), read back from the display's clipboard.
tandrel_keyword_box_text() {
  # xclip stays to serve the selection: it must not hold this function's
  # output open, or a caller's $(...) waits until Wine takes the clipboard.
  printf '' | xclip -selection clipboard >/dev/null 2>&1
  tandrel_click "${TANDREL_KEYWORD_BOX[@]}"
  xdotool key --delay 100 ctrl+a ctrl+c
  local i text=
  for i in $(seq 1 50); do
    text=$(timeout 2 xclip -o -selection clipboard 2>/dev/null | tr -d '\r') || text=
    [ -n "$text" ] && break
    sleep 0.1
  done
  printf '%s' "$text"
}
# Replaces the keyword box's text with the given text through the clipboard
# and checks that the box then holds exactly it (three tries).
#   tandrel_enter_keyword <text>
tandrel_enter_keyword() {
  local try
  for try in 1 2 3; do
    printf '%s' "$1" | xclip -selection clipboard >/dev/null 2>&1
    tandrel_click "${TANDREL_KEYWORD_BOX[@]}"
    xdotool key --delay 100 ctrl+a ctrl+v
    [ "$(tandrel_keyword_box_text)" = "$1" ] && return 0
  done
  return 1
}
# Saves the main window's pixels as a PNG: tandrel_window_shot <file>
tandrel_window_shot() {
  import -window root -crop "$(tandrel_px 414)x$(tandrel_px 348)+$WINDOW_X+$WINDOW_Y" +repage "$1"
}
