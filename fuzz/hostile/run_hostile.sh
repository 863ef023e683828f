#!/usr/bin/env bash
# Runs filterhost on every file of this folder, to each output format
# expected.tsv lists for it, and checks what it says of the file: the exit
# status and a message (or a warning, for a file that is written) that names
# the file and matches its pattern; a refused file leaves nothing in the
# output folder. Never a
# crash, a sanitizer report, or memory beyond the bound.
#
#   fuzz/hostile/run_hostile.sh FILTERHOST PLUGIN_FOLDER
#
# PLUGIN_FOLDER is the filter's install folder (KivoStack.8bf, KivoPlgs/,
# Data/); the runs use a copy of it, so they leave no data file behind.
#
# Memory: a plain filterhost runs under a 768 MiB address-space limit
# (ulimit -v), below what the within-limit bombs claim. A filterhost built
# with AddressSanitizer reserves terabytes of address space it never touches,
# so it is bounded by the sanitizer instead: no single allocation beyond
# 1100 MiB (the largest document the pixel limit allows is 1 GiB) and no more
# than 3 GiB resident; a breach is a sanitizer report, which fails the run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 2 ] || { sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2; }
filterhost=$1 plugin_folder=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/../../scripts/copy-install.sh" "$plugin_folder" "$work/plugin"

if grep -qa __asan_init "$filterhost"; then
  export ASAN_OPTIONS=max_allocation_size_mb=1100:hard_rss_limit_mb=3072:detect_leaks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  bound=
else
  bound="ulimit -v 786432;"
fi

failures=0
while IFS=$'\t' read -r file expected outputs pattern what; do
  [[ -z $file || $file == \#* ]] && continue
  for format in ${outputs//,/ }; do
    out=$work/out-$file-$format
    mkdir "$out"
    log=$work/$file.$format.log
    status=0
    bash -c "$bound exec \"\$0\" run --plugin \"\$1\" --stack-text \"\" \"\$2\" \"\$3\"" \
      "$filterhost" "$work/plugin/KivoStack.8bf" "$here/$file" "$out/result.$format" >"$log" 2>&1 || status=$?

    problem=
    if [ "$status" -ge 128 ] || grep -qE 'Sanitizer|runtime error:' "$log"; then
      problem="crashed or broke a sanitizer check (status $status)"
    elif [ "$status" -ne "$expected" ]; then
      problem="exit status $status, expected $expected"
    elif [ "$expected" -eq 0 ] && [ ! -s "$out/result.$format" ]; then
      problem="no output written"
    elif [ "$expected" -eq 0 ] && [ "$pattern" = - ] && grep -q 'warning' "$log"; then
      problem="a warning where none was expected"
    elif [ "$pattern" != - ] && ! grep -F "$file" "$log" | grep -qE -- "$pattern"; then
      problem="no message naming the file and matching: $pattern"
    elif [ "$expected" -ne 0 ] && [ -n "$(ls -A "$out")" ]; then
      problem="left $(ls -A "$out" | tr '\n' ' ')in the output folder"
    fi

    if [ -n "$problem" ]; then
      failures=$((failures + 1))
      printf 'FAIL %-36s %-4s %s (%s)\n' "$file" "$format" "$problem" "$what"
      sed 's/^/     | /' "$log"
    else
      printf 'ok   %-36s %-4s %s  %s\n' "$file" "$format" "$status" "$what"
    fi
  done
done <"$here/expected.tsv"

untested=$(comm -23 <(cd "$here" && ls *.png *.jpg *.tif | sort) <(cut -f1 "$here/expected.tsv" | grep -v '^#' | sort))
if [ -n "$untested" ]; then
  echo "FAIL files without an expected outcome: $untested"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
