#!/usr/bin/env bash
# Configures (once) and builds the program and its tests into build/; with --sanitize, into
# build-sanitize/ under AddressSanitizer and UndefinedBehaviorSanitizer. Both go through ccache
# and Ninja when they are installed, since each is made again after every change.
# Further arguments name the targets to build (all of them when none is named).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=build-sanitize
  options+=(-DVELLIDOR_SANITIZE=ON)
fi
if command -v ccache >/dev/null; then options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# The test programs of the sanitizer build read Qt's headers precompiled; ccache keeps their
# objects only so.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Paths are hashed relative to the checkout, so a clone in another folder reuses the objects built
# in this one.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
if command -v ninja >/dev/null; then options+=(-G Ninja); fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${options[@]}" >/dev/null
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
