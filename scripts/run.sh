#!/usr/bin/env bash
# The main job: builds Tandrel, starts the bundled demo search service and
# harvests from it under Wine with a few sample keywords, printing the titles.
# TANDREL_DEMO_PORT picks the service's port (default 8765).
set -euo pipefail
source "$(dirname "$0")/session.sh"

port="${TANDREL_DEMO_PORT:-8765}"
work="$BUILD_DIR/run"
mkdir -p "$work"
service_log="$work/search-demo.log"
titles="$work/titles.txt"
rm -f "$titles"

# The demo service runs in the background until the harvest is over.
LC_ALL=zh_CN.UTF-8 "${WINE_FIXED[@]}" "$BUILD_DIR/tools/search-demo/tandrel-search-demo.exe" --port "$port" \
  >"$service_log" 2>&1 </dev/null &
service_pid=$!
_tandrel_pids+=("$service_pid")  # stopped with the session should anything below fail
stop_service() {
  kill "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
}
for _ in $(seq 1 200); do
  grep -q listening "$service_log" 2>/dev/null && break
  kill -0 "$service_pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q listening "$service_log" 2>/dev/null; then
  cat "$service_log" >&2
  echo "run: the demo search service did not start on port $port" >&2
  stop_service
  exit 1
fi
echo "run: $(tr -d '\r' <"$service_log")" >&2

# Sample keywords, one per line; each crawl ends by itself on the demo corpus.
status=0
printf '%s\n' '猫咪 掉毛' '冰箱漏水' 'WiFi' |
  LC_ALL=zh_CN.UTF-8 "${WINE_FIXED[@]}" "$BUILD_DIR/tools/harvest-cli/tandrel-harvest.exe" \
    --base-url "http://127.0.0.1:$port" --output "Z:${titles//\//\\}" \
    --wait-ms 20 --utf8 || status=$?
stop_service

if [ "$status" -ne 0 ]; then
  echo "run: tandrel-harvest ended with status $status" >&2
  exit "$status"
fi
echo "run: $(iconv -f GBK -t UTF-8 "$titles" | wc -l) titles appended to $titles (GBK)" >&2
