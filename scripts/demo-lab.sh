#!/usr/bin/env bash
# A real measurement on a throw-away lab: two network namespaces joined by a veth pair,
# mirrix echoing in one of them (dropping 2 % of the datagrams and holding back 20 % of
# them for 10..39 ms, so that the figures show something), and a 20-second G.711-like
# test with echo (214-byte UDP frames every 20 ms) from corv in the other. Prints the
# receiver's figures and leaves every file of the run (figures as JSON, logs, pictures)
# in one folder. Traffic stays inside the two namespaces, which are removed at the end.
#
# Needs root (namespaces and raw frames). Usage: scripts/demo-lab.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
bin=${CORV_BIN_DIR:-build/bin}  # where corv and mirrix were built
out="$PWD/build/demo/$(date +%Y-%m-%d-%H%M%S)"
mkdir -p "$out/corv" "$out/mirrix"

tag="corvdemo$$"
a="${tag}a"
b="${tag}b"
cleanup() {
  if [ -n "${mirrix_pid:-}" ]; then kill -TERM "$mirrix_pid" 2>/dev/null || true; wait "$mirrix_pid" 2>/dev/null || true; fi
  ip netns del "$a" 2>/dev/null || true
  ip netns del "$b" 2>/dev/null || true
}
trap cleanup EXIT

ip netns add "$a"
ip netns add "$b"
ip link add veth-a netns "$a" type veth peer name veth-b netns "$b"
for ns in "$a" "$b"; do
  ip netns exec "$ns" sysctl -q -w net.ipv6.conf.all.disable_ipv6=1
  ip -n "$ns" link set lo up
done
ip -n "$a" addr add 10.203.0.1/24 dev veth-a
ip -n "$b" addr add 10.203.0.2/24 dev veth-b
ip -n "$a" link set veth-a up
ip -n "$b" link set veth-b up

printf '[FormCorvameterMirrix_Main]\r\nSpinEditUDPPort=1720\r\nSpinEditDropPacketsPercentage=2\r\nSpinEditPercentageOfDelayedPackets=20\r\nSpinEditMinEchoDelay=10\r\nSpinEditMaxEchoDelay=40\r\n' \
  >"$out/mirrix/MIRRIX.INI"
ip netns exec "$b" "$bin/mirrix" --headless --program-dir "$out/mirrix" GO >"$out/mirrix/stdout.txt" 2>&1 &
mirrix_pid=$!
for _ in $(seq 1 50); do
  ip netns exec "$b" ss -Hlun 'sport = :1720' | grep -q 1720 && break
  sleep 0.1
done

echo "Lab: corv in namespace $a (10.203.0.1) -> mirrix in namespace $b (10.203.0.2), UDP port 1720"
echo "mirrix drops 2 % of the datagrams and holds back 20 % for 10..39 ms."
echo "Running a ${seconds}-second test with echo: 214-byte frames every 20 ms (G.711, 20 ms) ..."
echo
status=0
ip netns exec "$a" "$bin/corv" --program-dir "$out/corv" --adapter veth-a --echo-test 10.203.0.2 --type udp \
  --port 1720 --length 214 --interval 20 --duration "$seconds" --graphs "$out/graphs" | tee "$out/summary.txt" ||
  status=$?
ip netns exec "$a" "$bin/corv" --program-dir "$out/corv" --adapter veth-a --echo-test 10.203.0.2 --type udp \
  --port 1720 --length 214 --interval 20 --duration 2 --json >"$out/short-test.json" 2>/dev/null || true
echo
echo "Files of this run: $out"
echo "  summary.txt       the figures above"
echo "  graphs/           pictures of the graphs (GIF) and the delay and jitter distributions (BMP)"
echo "  short-test.json   a 2-second run's figures as JSON (corv --echo-test ... --json)"
echo "  corv/, mirrix/    the programs' folders with their logs"
exit "$status"
