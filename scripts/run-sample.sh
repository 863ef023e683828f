#!/usr/bin/env bash
# The main job: sets up, builds, and applies the bundled sample Stack file to
# the bundled sample photo through the host program, which loads the Stack
# file in the filter's dialog as a user would, then presses OK.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default >/dev/null

stack=${1:-samples/stacks/sample.stk}
input=${2:-samples/astronaut.png}
output=${3:-out/$(basename "${input%.*}")-kivo.png}

mkdir -p "$(dirname "$output")"
build/bin/filterhost run --plugin build/plugin/KivoStack.8bf --stack "$stack" "$input" "$output"
echo "wrote $output"
