#!/usr/bin/env bash
# Installs from Debian's packages what is missing: for building the programs (CMake, g++, Ninja,
# ccache, CLI11, nlohmann-json, toml++, {fmt}, muparser, simdjson); with --test, also for the quick
# test run (GoogleTest, Google Benchmark, gfortran); with --full, also for the whole test suite and
# fuzzing (clang with libFuzzer, Chromium).
set -euo pipefail
missing=()
command -v cmake > /dev/null || missing+=(cmake)
command -v g++ > /dev/null || missing+=(g++)
command -v ninja > /dev/null || missing+=(ninja-build)
command -v ccache > /dev/null || missing+=(ccache)
# vorta-calc and vorta-graf: their command lines (CLI11); vorta-calc: its JSON (nlohmann-json) and its job files (toml++).
[ -f /usr/include/CLI/CLI.hpp ] || missing+=(libcli11-dev)
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
[ -f /usr/include/toml++/toml.h ] || missing+=(libtomlplusplus-dev)
[ -f /usr/include/fmt/format.h ] || missing+=(libfmt-dev)
# vorta-calc: the expressions of a component's S-N line (muparser, linked as a shared library).
[ -f /usr/include/muParser.h ] || missing+=(libmuparser-dev)
# vorta-graf: the JSON of a study (simdjson, linked as a shared library).
[ -f /usr/include/simdjson.h ] || missing+=(libsimdjson-dev)
# vorta-calc: the calibration of the operating conditions on a recording (NLopt, a shared library).
[ -f /usr/include/nlopt.h ] || missing+=(libnlopt-dev)
if [ "${1:-}" = "--test" ] || [ "${1:-}" = "--full" ]; then
  [ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev googletest)
  [ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
  # The formatter's test compares its numbers with those of the Fortran compiler.
  command -v gfortran > /dev/null || missing+=(gfortran)
fi
if [ "${1:-}" = "--full" ]; then
  # The fuzz targets: clang with its libFuzzer runtime.
  command -v clang++ > /dev/null || missing+=(clang)
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a > /dev/null 2>&1 || missing+=(libclang-rt-14-dev)
  # The page test of vorta-graf opens its page in a headless browser.
  [ -x /usr/bin/chromium ] || missing+=(chromium)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" > /dev/null
fi
