#!/usr/bin/env bash
# A long fuzzing session: each target for FUZZ_MINUTES (default 30), two targets at a time, at the
# lowest CPU priority so that benchmarks on the same machine are not disturbed. Reuses build-fuzz/
# (run scripts/fuzz-smoke.sh once to build it) and keeps the grown corpora in build-fuzz/work/.
# Usage: scripts/fuzz-long.sh [target...]   (targets: parse match replace; default all three)
set -euo pipefail
cd "$(dirname "$0")/.."

minutes="${FUZZ_MINUTES:-30}"
build=build-fuzz
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(parse match replace)

# The timeout is generous: under ASan a legal pattern near the program-size limit (such as
# \d{1277777}) takes a few seconds to compile and list, and more when the machine is busy.
run() {
  local t="$1"
  mkdir -p "$build/work/$t" "$build/artifacts"
  nice -n 19 "$build/tests/fuzz/fuzz_$t" -dict=tests/fuzz/regex.dict -max_total_time=$((minutes * 60)) \
    -timeout=60 -rss_limit_mb=2048 -max_len=400 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$build/work/$t" "tests/fuzz/corpus/$t" >"$build/long-$t.log" 2>&1
}

status=0
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  for t in "${targets[@]:i:2}"; do
    run "$t" & pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || status=1; done
done
for t in "${targets[@]}"; do
  echo "fuzz_$t: $(grep -E '^stat::number_of_executed_units' "$build/long-$t.log" || echo 'no final stats (crashed?)')"
done
exit $status
