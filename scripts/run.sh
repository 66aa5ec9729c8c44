#!/usr/bin/env bash
# The main job. Without arguments: builds Corv and mirrix and shows a real measurement
# on a throw-away two-namespace lab (scripts/demo-lab.sh; needs root, asks sudo for it).
# With arguments: builds Corv and starts it with them, in windows on a desktop or
# headless without a display (e.g. scripts/run.sh --program-dir DIR, --headless ECHO).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORV_BUILD_TESTS=OFF >/dev/null
cmake --build build --target corv mirrix -j "$(nproc)"
if [ $# -gt 0 ]; then
  exec build/bin/corv "$@"
fi
if [ "$(id -u)" -ne 0 ]; then
  exec sudo bash scripts/demo-lab.sh
fi
exec bash scripts/demo-lab.sh
