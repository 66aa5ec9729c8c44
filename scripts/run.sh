#!/usr/bin/env bash
# The main job. Without arguments: builds Corv and mirrix and runs a test sequence
# unattended on a throw-away lab of three network namespaces on one bridge
# (scripts/demo-sequence.sh; needs root, asks sudo for it): G.711 and G.729 tests in
# MAC, ICMP and UDP mode against an echo station, a pinged kernel and mirrix.
# With --echo-demo: the single test with echo against mirrix on a two-namespace lab
# (scripts/demo-lab.sh). With other arguments: builds Corv and starts it with them, in
# windows on a desktop or headless without a display (e.g. scripts/run.sh --program-dir
# DIR, --headless ECHO).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORV_BUILD_TESTS=OFF >/dev/null
cmake --build build --target corv mirrix -j "$(nproc)"
demo=scripts/demo-sequence.sh
if [ $# -eq 1 ] && [ "$1" = "--echo-demo" ]; then
  demo=scripts/demo-lab.sh
elif [ $# -gt 0 ]; then
  exec build/bin/corv "$@"
fi
if [ "$(id -u)" -ne 0 ]; then
  exec sudo bash "$demo"
fi
exec bash "$demo"
