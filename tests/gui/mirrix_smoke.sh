#!/usr/bin/env bash
# Starts mirrix with GO in a real window (under the X server the test runs with): it
# must echo at once and minimize with the echo count in its title. Then the same
# headless, ended by SIGTERM. Traffic goes to 127.0.0.1 only.
set -euo pipefail
mirrix=$1
home=$(mktemp -d)
headless=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$home" "$headless"
}
trap cleanup EXIT

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("0.0.0.0", 0)); print(s.getsockname()[1])'
}

# Sends a tagged and an untagged datagram; prints how many came back, and checks
# that the echo is the datagram byte for byte from the listening port.
exchange() {
  /usr/bin/python3 - "$1" <<'EOF'
import socket, sys
port = int(sys.argv[1])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
s.settimeout(5)
tagged = b"*Corv* Fr.No:" + bytes(range(256)) * 4
s.sendto(b"not for mirrix", ("127.0.0.1", port))
s.sendto(tagged, ("127.0.0.1", port))
data, source = s.recvfrom(65536)
if data != tagged or source != ("127.0.0.1", port):
    sys.exit("echo differs: %d bytes from %s" % (len(data), source))
print("echoed")
EOF
}

wait_for_line() {  # file, text[, how many times]
  for _ in $(seq 1 100); do
    n=$(grep -cs "$2" "$1") || n=0
    [ "${n:-0}" -ge "${3:-1}" ] && return 0
    sleep 0.1
  done
  echo "no \"$2\" in $1"
  exit 1
}

# --- In a window, started with GO ---
port=$(free_port)
printf '[FormCorvameterMirrix_Main]\r\nSpinEditUDPPort=%s\r\n' "$port" >"$home/MIRRIX.INI"
"$mirrix" --program-dir "$home" GO &
pid=$!
wait_for_line "$home/MIRRIX_LOG.TXT" "Corvameter UDP Echo program started."
grep -q "Echo started on port $port" "$home/MIRRIX_LOG.TXT" || { echo "GO did not start echoing"; exit 1; }
test "$(exchange "$port")" = echoed
# The display tick puts the count into the title of the minimized window. Other tests'
# windows come and go on the same display: a walk of the tree that meets one vanishing
# fails ("BadWindow") and is tried again.
window=""
for _ in $(seq 1 50); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"Echoed:1"/ {print $1; exit}') || window=""
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "no window titled Echoed:1"; xwininfo -root -tree; exit 1; }
xprop -id "$window" WM_HINTS | grep -q "Iconic" || { echo "window not minimized"; xprop -id "$window" WM_HINTS WM_STATE; exit 1; }
kill -TERM "$pid"
wait "$pid" || { echo "mirrix did not end cleanly on SIGTERM"; exit 1; }
pid=""
grep -q "Echo on port $port stopped.1 Packets echoed, 1 Packets ignored." "$home/MIRRIX_LOG.TXT" ||
  { echo "no stop line"; cat "$home/MIRRIX_LOG.TXT"; exit 1; }
grep -q "Corvameter UDP Echo program closed." "$home/MIRRIX_LOG.TXT" || { echo "no closing line"; exit 1; }
grep -q "SpinEditUDPPort=$port" "$home/MIRRIX.INI" || { echo "settings not kept"; exit 1; }
echo "mirrix GO echoed at once, minimized with the count in its title and closed cleanly"

# --- Headless: no display at all; the folder from MIRRIX_HOME, "go" in lower case ---
port=$(free_port)
printf '[FormCorvameterMirrix_Main]\r\nSpinEditUDPPort=%s\r\n' "$port" >"$headless/MIRRIX.INI"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR MIRRIX_HOME="$headless" "$mirrix" go \
  >"$headless/out.txt" 2>"$headless/err.txt" &
pid=$!
wait_for_line "$headless/MIRRIX_LOG.TXT" "Echo started on port $port"
test "$(exchange "$port")" = echoed
kill -TERM "$pid"
wait "$pid" || { echo "headless mirrix did not end cleanly on SIGTERM"; exit 1; }
pid=""
grep -q "Echo on port $port stopped.1 Packets echoed, 1 Packets ignored." "$headless/MIRRIX_LOG.TXT" ||
  { echo "headless: no stop line"; cat "$headless/MIRRIX_LOG.TXT"; exit 1; }
tail -n 2 "$headless/MIRRIX_LOG.TXT" | head -n 1 | grep -q "Corvameter UDP Echo program closed." ||
  { echo "headless: no closing line"; exit 1; }
grep -q "Echoed: .* Pkts .* KBytes/sec, Processed: 0, Ignored: 0" "$headless/out.txt" ||
  { echo "headless: no status line"; cat "$headless/out.txt"; exit 1; }
if [ -s "$headless/err.txt" ]; then
  echo "headless mirrix wrote to standard error:"
  cat "$headless/err.txt"
  exit 1
fi

# --headless with a display present, idle (no GO), ended by SIGINT.
"$mirrix" --headless --program-dir "$headless" >"$headless/out2.txt" &
pid=$!
wait_for_line "$headless/MIRRIX_LOG.TXT" "Corvameter UDP Echo program started." 2
kill -INT "$pid"
wait "$pid" || { echo "headless mirrix did not end cleanly on SIGINT"; exit 1; }
pid=""
test "$(grep -c "Corvameter UDP Echo program closed." "$headless/MIRRIX_LOG.TXT")" = 2 ||
  { echo "headless: no closing line after SIGINT"; exit 1; }
grep -q "(inactive)" "$headless/out2.txt" || { echo "headless: no idle status line"; exit 1; }
echo "headless mirrix echoed, wrote its status line and ended cleanly on SIGTERM and SIGINT"
