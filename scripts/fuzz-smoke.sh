#!/usr/bin/env bash
# A short fuzzing run for CI: builds the libFuzzer targets (tests/fuzz/) with clang under
# ASan/UBSan in build-fuzz/ and runs each from the committed seed corpus for a fixed number of
# inputs with a fixed seed, so that a run is reproducible: what passes here passes on any
# machine (FUZZ_SECONDS, default 60, only caps the time per target on a slow one).
# Exits non-zero when the build fails or a target finds a crash, a leak, a timeout or a wrong
# result; the crashing input is left in build-fuzz/artifacts/.
# Usage: scripts/fuzz-smoke.sh   (FUZZ_RUNS=N inputs per target, FUZZ_SEED=N to explore others)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-60}"
runs="${FUZZ_RUNS:-12000}"
seed="${FUZZ_SEED:-1}"
build=build-fuzz
targets=(parse match replace)

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  scripts/install-deps.sh fuzz
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTELLO_FUZZ=ON -DVANTELLO_SANITIZE=ON -DVANTELLO_GUI=OFF -DVANTELLO_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/artifacts"
status=0
for t in "${targets[@]}"; do
  # A scratch corpus per run: the committed seeds are only read.
  work="$(mktemp -d)"
  echo "fuzz-smoke: fuzz_$t, $runs inputs from seed $seed (at most ${seconds}s)"
  if ! "$build/tests/fuzz/fuzz_$t" -dict=tests/fuzz/regex.dict -max_total_time="$seconds" -runs="$runs" -seed="$seed" \
      -timeout=20 -rss_limit_mb=2048 -max_len=400 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$t-" "$work" "tests/fuzz/corpus/$t" >"$build/smoke-$t.log" 2>&1; then
    echo "fuzz-smoke: fuzz_$t FAILED; the end of its log:" >&2
    tail -n 40 "$build/smoke-$t.log" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$build/smoke-$t.log" | sed "s/^/fuzz-smoke: fuzz_$t /"
  fi
  rm -rf "$work"
done
exit $status
