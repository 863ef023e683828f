#!/usr/bin/env bash
# Sets up (with GIMP, for the GIMP plug-in's tests), builds and runs every
# test: the release build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, then the unit
# tests under ThreadSanitizer (the workers of a run), then the fuzz build's
# tests and every fuzz target for a short while (a minute in all).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
for preset in default sanitize tsan fuzz; do
  scripts/build.sh "$preset"
  ctest --preset "$preset" -j "$(nproc)"
done
scripts/fuzz.sh -j "$(nproc)" --total 60
