#!/usr/bin/env bash
# Builds Corv with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test:
# a short run of every libFuzzer target (clang++), then unit, lab and GUI tests (the GUI
# ones under a virtual X server). Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh

build=${CORV_TEST_BUILD_DIR:-build-test}
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORV_SANITIZE=ON
cmake --build "$build" -j "$jobs"

# Fuzzing: every libFuzzer target (fuzz/fuzz_*.cpp) runs for a bounded time over its seed
# corpus, built with clang++ and the sanitizers in a build folder of its own. New inputs go
# to a scratch folder; a crash, a sanitizer report or a leak fails the script and leaves the
# input in the build folder's artifacts/.
fuzz_build=${CORV_FUZZ_BUILD_DIR:-build-fuzz}
fuzz_seconds=${CORV_FUZZ_SECONDS:-15}
CXX=clang++ cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORV_BUILD_FUZZ=ON \
  -DCORV_BUILD_GUI=OFF -DCORV_BUILD_TESTS=OFF -DCORV_SANITIZE=ON
cmake --build "$fuzz_build" -j "$jobs" --target corv_fuzz
fuzz_scratch=$(mktemp -d)
trap 'rm -rf "$fuzz_scratch"' EXIT
mkdir -p "$fuzz_build/artifacts"

run_fuzz_target() {
  local target=$1 name
  name=$(basename "$target")
  mkdir -p "$fuzz_scratch/$name"
  local seeds=()
  if [ -d "fuzz/corpus/$name" ]; then seeds=("fuzz/corpus/$name"); fi
  if "$target" -max_total_time="$fuzz_seconds" -runs=5000000 -print_final_stats=1 \
    -artifact_prefix="$fuzz_build/artifacts/$name-" "$fuzz_scratch/$name" "${seeds[@]}" \
    >"$fuzz_scratch/$name.log" 2>&1; then
    echo "fuzz: $name passed, $(grep -m1 -o 'number_of_executed_units: *[0-9]*' "$fuzz_scratch/$name.log" |
      grep -o '[0-9]*$') runs"
  else
    echo "fuzz: $name FAILED"
    tail -n 60 "$fuzz_scratch/$name.log"
    return 1
  fi
}

fuzz_failed=0
running=0
for target in "$fuzz_build"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  if [ "$running" -ge "$jobs" ]; then
    wait -n || fuzz_failed=1
    running=$((running - 1))
  fi
  run_fuzz_target "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || fuzz_failed=1
  running=$((running - 1))
done
if [ "$fuzz_failed" -ne 0 ]; then
  echo "fuzz: a target failed; its input is in $fuzz_build/artifacts/" >&2
  exit 1
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Last, so that ctest's summary closes the run. Tests that need privileges or a display
# say so and run under what they need.
cd "$root" && cd "$build"
# xvfb-run -a takes the first free display from :99 on, and two runs that start at once
# can pick the same one; the one whose server goes first then takes the other's GUI tests
# down with it. A display number of our own, drawn at random, keeps runs apart.
xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" --timeout 300
