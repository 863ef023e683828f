#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz", clang) and runs each of them for a
# while, starting from its corpus in fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh                      every target for 10 s, one after another
#   scripts/fuzz.sh 60                   every target for 60 s
#   scripts/fuzz.sh 60 stack_text        only the targets named
#   scripts/fuzz.sh -j 8 --total 60      60 s in all, 8 targets at a time
#   scripts/fuzz.sh -j 16 --runs 10000000 1800
#                                        long run: each target until 10 million
#                                        executions or 30 minutes, 16 at a time
#
# Inputs that find new coverage collect in build-fuzz/fuzz-runs/<target>/corpus;
# a crash or a broken property leaves build-fuzz/fuzz-runs/<target>/crash-* and
# makes the script fail. Keep such an input in fuzz/corpus/<target>/ once the
# fault is fixed: ctest --preset fuzz replays every kept input.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }

jobs=1 seconds=10 total= runs=
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    --total) total=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    -h|--help) usage ;;
    -*) usage ;;
    *) break ;;
  esac
done
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi

scripts/build.sh fuzz >/dev/null
fuzzers=build-fuzz/fuzzers
if [ $# -gt 0 ]; then targets=("$@"); else mapfile -t targets < <(ls "$fuzzers"); fi
if [ -n "$total" ]; then
  waves=$(( (${#targets[@]} + jobs - 1) / jobs ))
  seconds=$(( total / waves > 1 ? total / waves : 1 ))
fi

runs_dir=build-fuzz/fuzz-runs
run_target() {
  local target=$1 dir=$runs_dir/$1 options=()
  mkdir -p "$dir/corpus"
  [ -f "fuzz/dict/$target.dict" ] && options+=("-dict=fuzz/dict/$target.dict")
  [ -n "$runs" ] && options+=("-runs=$runs")
  # A single input slower than 20 s is a hang; memory is bounded per target.
  "$fuzzers/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/" "${options[@]}" "$dir/corpus" "fuzz/corpus/$target" >"$dir.log" 2>&1
}

echo "fuzz: ${#targets[@]} targets, ${seconds} s each${runs:+ or $runs executions}, $jobs at a time" >&2
for target in "${targets[@]}"; do
  [ -x "$fuzzers/$target" ] || { echo "fuzz: no target $target" >&2; exit 2; }
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$target" &
done
wait || true

failed=0
printf '%-24s %14s %8s  %s\n' target executions seconds result
for target in "${targets[@]}"; do
  log=$runs_dir/$target.log
  executions=$(sed -n 's/^stat::number_of_executed_units: //p' "$log")
  elapsed=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
  if grep -q '^Done ' "$log"; then
    result=ok
  else
    result="FAILED, see $log"
    failed=1
  fi
  printf '%-24s %14s %8s  %s\n' "$target" "${executions:-?}" "${elapsed:-?}" "$result"
done
exit $failed
