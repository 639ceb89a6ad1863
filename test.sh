#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# ./test.sh --sanitize does the same in build-sanitize/ under AddressSanitizer and
# UndefinedBehaviorSanitizer: a memory fault, undefined behaviour or a leak fails the test.
set -euo pipefail
cd "$(dirname "$0")"
dir=build
build=()
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=build-sanitize
  build=(--sanitize)
fi
./scripts/install-deps.sh
./scripts/build.sh "${build[@]}"
cd "$dir"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" "$@"
