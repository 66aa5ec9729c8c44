#!/usr/bin/env bash
# Builds Corv and starts it: in windows on a desktop, headless without a display.
# Arguments are passed on to corv (e.g. --program-dir DIR, --headless).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORV_BUILD_TESTS=OFF >/dev/null
cmake --build build --target corv -j "$(nproc)"
exec build/bin/corv "$@"
