#!/usr/bin/env bash
# The main job: sets up, builds, and applies the bundled sample Stack to the
# bundled sample photo through the host program, as an editor would.
#
# Until the scripted dialog can load a Stack file, the Stack reaches the
# filter the way a previous run would leave it: through the data file of the
# install folder, written under a fixed host window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default

stack=${1:-samples/stacks/sample.stk}
input=${2:-samples/astronaut.png}
output=${3:-out/$(basename "${input%.*}")-kivo.png}
window=1

IFS=: read -r count text < "$stack" || true  # a Stack file has no line end
printf '%s:0:1:%s:%s:%s' "$window" "$count" "$(basename "${stack%.*}")" "$text" > build/plugin/Data/KivoStack.dat
mkdir -p "$(dirname "$output")"
build/bin/filterhost run --plugin build/plugin/KivoStack.8bf --host-window "$window" "$input" "$output"
echo "wrote $output"
