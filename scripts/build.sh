#!/usr/bin/env bash
# Configures (once) and builds the program and its tests into build/; with --sanitize, into
# build-sanitize/ under AddressSanitizer and UndefinedBehaviorSanitizer (through ccache and Ninja
# when they are installed, since that build is made again after every change).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  options+=(-DVELLIDOR_SANITIZE=ON)
  if command -v ccache >/dev/null; then options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  # The test programs there read Qt's headers precompiled; ccache keeps their objects only so.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  if command -v ninja >/dev/null; then options+=(-G Ninja); fi
fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${options[@]}" >/dev/null
fi
cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
