#!/usr/bin/env bash
# Sets up, builds and runs every test: the release build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
for preset in default sanitize; do
  scripts/build.sh "$preset"
  ctest --preset "$preset" -j "$(nproc)"
done
