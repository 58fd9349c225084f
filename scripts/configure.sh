#!/usr/bin/env bash
# Configures a build folder for Ninja, with ccache in front of the compiler where it is
# installed, so that a second build compiles only what changed since any earlier one:
#   scripts/configure.sh BUILD_FOLDER [CMAKE_OPTIONS...]
# A folder configured earlier for another generator is configured anew.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"
shift
if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
  rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
launcher=""
if command -v ccache > /dev/null; then
  # The test programs compile GoogleTest as a precompiled header; ccache caches the compilations
  # that use one only when it may ignore the macros and time stamps the header holds. The
  # setting goes with each compilation, added to any sloppiness configured for ccache.
  sloppiness="$(ccache --get-config sloppiness 2> /dev/null || true)"
  launcher="env;CCACHE_SLOPPINESS=${sloppiness:+$sloppiness,}pch_defines,time_macros;ccache"
fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" "$@"
