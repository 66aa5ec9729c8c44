#!/usr/bin/env bash
# Starts corv in real windows (under the X server the test runs with), lets start-up
# show the main window with the product information, takes a picture of the screen,
# and checks what the program left behind. Then the same headless, ended by SIGTERM,
# and once without the needed rights.
set -euo pipefail
corv=$1
home=$(mktemp -d)
headless=$(mktemp -d)
norights=$(mktemp -d)
trap 'rm -rf "$home" "$headless" "$norights"' EXIT

"$corv" --program-dir "$home" --screenshot "$home/screen.png"
test -s "$home/screen.png" || { echo "no screenshot written"; exit 1; }
head -c 8 "$home/screen.png" | od -An -c | grep -q 'P   N   G' || { echo "screenshot is not a PNG"; exit 1; }
grep -q "Program (V 3.14 26.01.2006) started." "$home/Corvameter.LOG" || { echo "no start line"; exit 1; }
grep -q "Program closed." "$home/Corvameter.LOG" || { echo "no end line in the detailed log"; exit 1; }
grep -q "Program closed." "$home"/LOGS/*/*/*.LOG || { echo "no end entry in the daily log"; exit 1; }
ls "$home"/LOGS/*/*/*.BIN >/dev/null || { echo "day table not saved"; exit 1; }
for d in Profiles Profiles/Results ConfigFiles Zentrova; do
  test -d "$home/$d" || { echo "folder $d not created"; exit 1; }
done
test -s "$home/ENG.INI" || { echo "shipped language file not copied"; exit 1; }
echo "corv started with windows, showed the main window and closed in order"

# Headless: no windows, runs until SIGTERM, then shuts down in the same order. Standard
# error stays empty: the window library's notes (no XDG_RUNTIME_DIR here) are not for
# the user of a server.
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "$corv" --headless --program-dir "$headless" \
  2>"$headless/stderr.txt" &
pid=$!
for _ in $(seq 1 100); do
  grep -qs "Program (V 3.14 26.01.2006) started." "$headless/Corvameter.LOG" && break
  sleep 0.1
done
sleep 0.3
kill -TERM "$pid"
wait "$pid" || { echo "headless corv did not end cleanly on SIGTERM"; exit 1; }
grep -q "Program closed." "$headless/Corvameter.LOG" || { echo "headless: no end line"; exit 1; }
if [ -s "$headless/stderr.txt" ]; then
  echo "headless corv wrote to standard error:"
  cat "$headless/stderr.txt"
  exit 1
fi
echo "headless corv ran and ended cleanly on SIGTERM"

# Without CAP_NET_RAW/CAP_NET_ADMIN: the rights message, in the log, and a non-zero end.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  chmod 777 "$norights"
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY setpriv --reuid=65534 --regid=65534 --clear-groups \
    "$corv" --headless --program-dir "$norights" 2>/dev/null
  rc=$?
  set -e
  [ "$rc" -ne 0 ] || { echo "ran without the needed rights"; exit 1; }
  grep -qs "The usage of this program is restricted to users with administrative rights!" \
    "$norights"/LOGS/*/*/*.LOG || { echo "no rights message in the log"; exit 1; }
  echo "without rights: refused with exit code $rc and the message in the log"
else
  echo "rights check not exercised: needs root to drop to an unprivileged user"
fi
