#!/usr/bin/env bash
# Configures a build folder for Ninja, with ccache in front of the compiler where it is
# installed, so that a second build compiles only what changed since any earlier one, in this
# clone or in another clone of the repository in another folder:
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
  # Paths below the repository's folder are hashed relative to it (base_dir), and the working
  # folder is left out of the hash of a compilation with debug information (hash_dir), so that a
  # clone in another folder finds what an earlier clone compiled. The debug information then
  # names the folder relative to the repository.
  launcher="env;CCACHE_BASEDIR=$root;CCACHE_NOHASHDIR=true;CCACHE_SLOPPINESS=${sloppiness:+$sloppiness,}pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher" "$@"
