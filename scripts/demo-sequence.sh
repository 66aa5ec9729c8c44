#!/usr/bin/env bash
# A test sequence run unattended on a throw-away lab: three network namespaces on one
# Linux bridge. Station s runs the sequence (corv --headless ... PROFILE:<file>);
# station b answers pings with its kernel and runs mirrix on UDP port 1720, which drops
# 3 % of the datagrams and holds back 20 % of them for 10..39 ms, so that the figures
# show something; station c runs corv as an echo station (ECHO), which sends every test
# frame back at the Ethernet layer (every 11 ms). The sequence tests G.711 and G.729 in
# MAC, ICMP and UDP mode, 10 seconds each, each writing its graphs into a single-test
# page; corv prints a line per test, the summary, the results files and, last, the HTML
# report (--report), which joins the results page and the tests' pages. Traffic stays
# inside the namespaces, which are removed at the end.
#
# Needs root (namespaces and raw frames). Usage: scripts/demo-sequence.sh [seconds per test]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
bin=${CORV_BIN_DIR:-build/bin}  # where corv and mirrix were built
out="$PWD/build/demo/$(date +%Y-%m-%d-%H%M%S)"
mkdir -p "$out/corv" "$out/echo-station" "$out/mirrix"

tag="corvseq$$"
br="${tag}br"
s="${tag}s"
b="${tag}b"
c="${tag}c"
cleanup() {
  for pid in "${echo_pid:-}" "${mirrix_pid:-}"; do
    if [ -n "$pid" ]; then kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  done
  for ns in "$s" "$b" "$c" "$br"; do ip netns del "$ns" 2>/dev/null || true; done
}
trap cleanup EXIT

for ns in "$br" "$s" "$b" "$c"; do
  ip netns add "$ns"
  ip netns exec "$ns" sysctl -q -w net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
  ip -n "$ns" link set lo up
done
ip -n "$br" link add br0 type bridge stp_state 0 forward_delay 0
ip -n "$br" link set br0 up
host=1
for ns in "$s" "$b" "$c"; do
  ip link add veth0 netns "$ns" type veth peer name "port-${ns: -1}" netns "$br"
  ip -n "$br" link set "port-${ns: -1}" master br0
  ip -n "$br" link set "port-${ns: -1}" up
  ip -n "$ns" addr add "10.204.0.$host/24" dev veth0
  ip -n "$ns" link set veth0 up
  host=$((host + 1))
done
c_mac=$(ip -n "$c" -o link show dev veth0 | sed -e 's/.*link\/ether \([0-9a-f:]*\).*/\1/' | tr -d ':' | tr 'a-f' 'A-F')

# b: the kernel answers pings; mirrix echoes UDP port 1720 with some drop and delay.
ip netns exec "$b" sysctl -q -w net.ipv4.icmp_echo_ignore_all=0
printf '[FormCorvameterMirrix_Main]\r\nSpinEditUDPPort=1720\r\nSpinEditDropPacketsPercentage=3\r\nSpinEditPercentageOfDelayedPackets=20\r\nSpinEditMinEchoDelay=10\r\nSpinEditMaxEchoDelay=40\r\n' \
  >"$out/mirrix/MIRRIX.INI"
ip netns exec "$b" "$bin/mirrix" --headless --program-dir "$out/mirrix" GO >"$out/mirrix/stdout.txt" 2>&1 &
mirrix_pid=$!
# c: an echo station. Its echo timer sends what it caught every 11 ms instead of the
# default 50 ms: frames held back 50 ms would reach s later than a 20-ms codec allows
# and count as pseudo loss, which would blame the network for the echo station.
mkdir -p "$out/echo-station/ConfigFiles"
printf '[Echo]\r\nMaxDelay=11\r\n' >"$out/echo-station/ConfigFiles/CORV.INI"
ip netns exec "$c" "$bin/corv" --headless --program-dir "$out/echo-station" --adapter veth0 ECHO \
  >"$out/echo-station/stdout.txt" 2>&1 &
echo_pid=$!
for _ in $(seq 1 50); do
  ip netns exec "$b" ss -Hlun 'sport = :1720' | grep -q 1720 && break
  sleep 0.1
done

# The sequence file: the header row, then one line per test (client, mode, test type,
# frame length, delay in ms, duration in s, cancel time, connections, DSCP, graphics:
# "X" writes the test's page with its graphs).
# Frame lengths are the test type's payload plus 42 bytes of Ethernet, IP and UDP headers.
sequence="$out/Demo.nts"
{
  printf '#|Client Address|Mode|Test-Type|Packet<BR>Length|Delay<BR>in msec|Duration<BR>in secs|Cancel<BR>Time|#Simul.<BR>Conn.|DSCP|Write<BR>Graphics\r\n'
  printf '1|%s|MAC|G.711 (20ms)|249|20|%s|5|1|0|X\r\n' "$c_mac" "$seconds"
  printf '2|10.204.0.2|ICMP|G.729 (20ms)|111|20|%s|5|1|0|X\r\n' "$seconds"
  printf '3|10.204.0.2|UDP:1720|G.711 (20ms)|249|20|%s|5|1|0|X\r\n' "$seconds"
  printf '4|10.204.0.2|UDP:1720|G.729 (30ms)|121|30|%s|5|1|0|X\r\n' "$seconds"
} >"$sequence"

echo "Lab: station s (10.204.0.1) runs the sequence; on the same bridge"
echo "  b (10.204.0.2): the kernel answers pings; mirrix on UDP port 1720 drops 3 % of the"
echo "                  datagrams and holds back 20 % for 10..39 ms"
echo "  c (10.204.0.3, MAC $c_mac): corv as an echo station, echoing every 11 ms"
echo "Running the sequence Demo.nts unattended: 4 tests of ${seconds} s (G.711 and G.729; MAC, ICMP, UDP) ..."
echo
status=0
ip netns exec "$s" "$bin/corv" --headless --program-dir "$out/corv" --adapter veth0 "PROFILE:$sequence" --report |
  tee "$out/summary.txt" || status=$?
echo
echo "Files of this run: $out"
echo "  Demo.nts                         the sequence"
echo "  summary.txt                      corv's output above"
echo "  corv/Profiles/Results/           the results page (.htm), CSV (.CSV, with its .INI side file) and log (.LOG),"
echo "                                   the HTML report (Report.html) and, in the folder named as the"
echo "                                   results page, the single-test pages with their graphs"
echo "  corv/, echo-station/, mirrix/    the programs' folders with their logs"
report=$(sed -n 's/^Report: //p' "$out/summary.txt" | tail -1)
if [ -n "$report" ]; then
  echo "  report:       $report"
  page=$(sed -n 's/^Results page: //p' "$out/summary.txt" | tail -1)
  [ -n "$page" ] && echo "  single tests: ${page%.*}/"
fi
exit "$status"
