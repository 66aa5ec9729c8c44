#!/usr/bin/env bash
# Starts corv in a real window (under the X server the test runs with), lets it show
# the log window and write a picture of it, and checks what it left behind.
set -euo pipefail
corv=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
"$corv" --program-dir "$home" --screenshot "$home/log-window.png"
test -s "$home/log-window.png" || { echo "no screenshot written"; exit 1; }
head -c 8 "$home/log-window.png" | od -An -c | grep -q 'P   N   G' || { echo "screenshot is not a PNG"; exit 1; }
grep -q "Program started." "$home"/LOGS/*/*/*.LOG || { echo "no start entry in the daily log"; exit 1; }
grep -q "Program closed." "$home/Corvameter.LOG" || { echo "no end line in the detailed log"; exit 1; }
ls "$home"/LOGS/*/*/*.BIN >/dev/null || { echo "day table not saved"; exit 1; }
echo "corv started, showed the log window and closed cleanly"

# Headless: no windows, runs until SIGTERM, then closes as cleanly.
headless=$(mktemp -d)
trap 'rm -rf "$home" "$headless"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$corv" --program-dir "$headless" &
pid=$!
for _ in $(seq 1 100); do
  grep -qs "Program started." "$headless"/LOGS/*/*/*.LOG && break
  sleep 0.1
done
kill -TERM "$pid"
wait "$pid" || { echo "headless corv did not end cleanly on SIGTERM"; exit 1; }
grep -q "Program closed." "$headless/Corvameter.LOG" || { echo "headless: no end line"; exit 1; }
echo "headless corv ran and ended cleanly on SIGTERM"
