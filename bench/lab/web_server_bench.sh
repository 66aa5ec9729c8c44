#!/usr/bin/env bash
# Throughput of the echo-agent web server: `corv --headless --web-server` in a throw-away
# network namespace (so nothing leaves the machine), loaded from inside it on its own
# loopback by ApacheBench (`ab`, Debian's apache2-utils: install it for the benchmark,
# it is no dependency of the project). Prints requests per second, the mean time per
# request and the failed requests for the index page and for the responder's download.
#
#   sudo bench/lab/web_server_bench.sh [build-bench/bin/corv] [REQUESTS] [CONCURRENCY]
set -euo pipefail
corv=${1:-build-bench/bin/corv}
requests=${2:-20000}
concurrency=${3:-16}
port=18080
command -v ab >/dev/null || { echo "needs ab (apt-get install apache2-utils)"; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "needs root (a network namespace of its own)"; exit 2; }
[ -x "$corv" ] || { echo "no corv at $corv"; exit 2; }

ns=corvbench-web-$$
home=$(mktemp -d)
cleanup() {
  ip netns pids "$ns" 2>/dev/null | xargs -r kill -TERM 2>/dev/null || true
  sleep 0.5
  ip netns del "$ns" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
ip netns add "$ns"
ip -n "$ns" link set lo up
ip netns exec "$ns" env -u DISPLAY -u WAYLAND_DISPLAY "$corv" --headless --web-server --port "$port" \
  --program-dir "$home" >"$home/corv.out" 2>&1 &
for _ in $(seq 100); do
  grep -q "Web server: serving" "$home/corv.out" 2>/dev/null && break
  sleep 0.1
done
grep -q "Web server: serving" "$home/corv.out" || { cat "$home/corv.out"; exit 1; }

run() {
  local path=$1 out
  out=$(ip netns exec "$ns" ab -q -n "$requests" -c "$concurrency" "http://127.0.0.1:$port$path" 2>&1)
  printf '%-14s %10s req/s  %8s ms/request  %s failed  (%s bytes each)\n' "$path" \
    "$(awk '/^Requests per second/ {print $4}' <<<"$out")" \
    "$(awk '/^Time per request/ && /mean\)$/ {print $4}' <<<"$out")" \
    "$(awk '/^Failed requests/ {print $3}' <<<"$out")" \
    "$(awk '/^Document Length/ {print $3}' <<<"$out")"
}
echo "corv web server: $requests requests, $concurrency at a time, loopback in a namespace of its own"
run /index.htm
run /mirrix.exe
