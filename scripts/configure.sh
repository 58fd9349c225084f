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
command -v ccache > /dev/null && launcher=ccache
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" "$@"
