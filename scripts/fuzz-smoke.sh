#!/usr/bin/env bash
# A short fuzzing run for CI: builds the libFuzzer targets (tests/fuzz/) with clang under
# ASan/UBSan in build-fuzz/ and runs each for FUZZ_SECONDS (default 20) from the committed seed
# corpus. Exits non-zero when the build fails or a target finds a crash, a leak, a timeout or a
# wrong result; the crashing input is left in build-fuzz/artifacts/.
# Usage: scripts/fuzz-smoke.sh        (FUZZ_SECONDS=N to change the time per target)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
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
  echo "fuzz-smoke: fuzz_$t for ${seconds}s"
  if ! "$build/tests/fuzz/fuzz_$t" -dict=tests/fuzz/regex.dict -max_total_time="$seconds" \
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
